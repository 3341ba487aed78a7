#include "reading/quespage.h"

#include <functional>
#include <memory>

#include "reading/narration_on_arrival.h"
#include "reading/package_like.h"
#include "reading/page_narration.h"
#include "reading/pondrix_range.h"
#include "reading/question_pictures.h"
#include "reading/reading_footer.h"
#include "reading/replay_button.h"
#include "reading/swipe_area.h"
#include "shell/sound_img.h"

namespace pondrix {
namespace {

constexpr FooterLayout kFooter{"images/fott_back2.png", 80, 212, 404, 686};
constexpr float kLikeX = 574;
constexpr px::Size kLikeSize{80, 70};
constexpr const char* kLikePicture = "images/like42.png";
constexpr const char* kLikedPicture = "images/like4_over.png";
// In the footer's widest gap, between the sound toggle (x 167 to 257) and the home button
// (x 362 to 447), clear of both answer-cloud tap areas (which end at y 934 above it).
constexpr px::Vec2 kReplayCentre{309, kFooterCentreY};

constexpr int64_t kFlyInMs = 1000;
constexpr px::Size kCloudSize{500, 200};
constexpr float kCloudCentreY = 944;
struct CloudFlight {
  const char* picture;
  const char* name;
  float from_x, to_x;  // centres; both start 250 beyond their edge of the screen
};
constexpr CloudFlight kRedCloud{"cloud_red2.png", "red_cloud", -250, 184};
constexpr CloudFlight kBlueCloud{"cloud_blue3.png", "blue_cloud", 1018, 559};

constexpr float kThumbnailX = 384;
constexpr float kThumbnailStartY = 1189;  // 165 below the screen
constexpr float kThumbnailEndY = 869;
constexpr float kThumbnailStartAlpha = 0.5f;

constexpr float kDimmedAlpha = 0.1f;
constexpr float kVeilAlpha = 0.5f;
constexpr px::Vec2 kScreenCentre{px::kContentWidth / 2, px::kContentHeight / 2};
constexpr px::Vec2 kCloseCentre{663, 102};  // the large picture's upper right corner
constexpr px::Size kCloseSize{100, 100};

// What the pager changes from page to page. It only looks at its nodes (weak pointers):
// the nodes' handlers are what keep the pager alive, so it lives as long as its screen.
struct PageNodes {
  std::weak_ptr<px::Group> page;  // everything the large view dims
  std::weak_ptr<px::Group> picture, thumbnail, clouds;
  std::weak_ptr<px::Button> like;
  std::weak_ptr<px::Group> large_view;
  std::weak_ptr<px::Image> replay;
};

struct Pager {
  Pager(App& app_in, px::SceneScope& scene_in)
      : app(app_in),
        scene(scene_in),
        question(app_in.state),
        range(pondrix_range(question, app_in.platform.files(), app_in.state)) {}

  App& app;
  px::SceneScope& scene;
  QuestionPictures question;
  PondrixRange range;
  int position = 0;
  bool answering = false;  // the clouds have arrived: their tap areas act
  px::TimerId arrival = 0;
  PageNodes nodes;
  std::shared_ptr<PageNarration> narration;  // of the page shown, while read aloud
};
using PagerPtr = std::shared_ptr<Pager>;

void clear(const std::weak_ptr<px::Group>& layer) {
  if (auto group = layer.lock()) group->clear();
}

bool picture_exists(const px::Files& files, const px::ImageSpec& look) {
  return !look.path.empty() && files.exists(look.root, look.path);
}

void set_like_look(App& app, px::Button& button, bool liked) {
  auto picture =
      app.platform.nodes().image(liked ? kLikedPicture : kLikePicture, kLikeSize.w, kLikeSize.h);
  button.normal = picture;
  button.pressed = picture;
}

// Stops the clouds where they are; their tap areas stay as they were until the next page.
void stop_clouds(Pager& pager) {
  if (auto clouds = pager.nodes.clouds.lock())
    for (const auto& cloud : clouds->children()) pager.scene.transitions().cancel_for(cloud.get());
  pager.scene.timers().cancel(pager.arrival);
}

// Showing a position -------------------------------------------------------------------

std::shared_ptr<px::Image> draw_pondrix_page(Pager& pager, int k) {
  auto layer = pager.nodes.picture.lock();
  auto picture = pager.app.platform.nodes().image(pager.question.pondrix_page(k));
  if (!layer || !picture) return nullptr;
  picture->name = "pondrix_page";
  picture->anchorY = 0;  // centred across, its top edge at the top of the screen
  picture->x = px::kContentWidth / 2;
  picture->y = 0;
  layer->insert(picture);
  return picture;
}

// Each page is read from its start when it is shown (once its narration's files are
// here); the page before falls silent.
void read_aloud(const PagerPtr& pager, int k, const std::shared_ptr<px::Image>& picture) {
  if (pager->narration) pager->narration->end();
  pager->narration.reset();
  if (auto replay = pager->nodes.replay.lock()) replay->isVisible = false;
  start_narration_when_here(pager->app, pager->scene, pager->question.pondrix_voice(k), picture, {},
                            [pager](const std::shared_ptr<PageNarration>& narration) {
                              pager->narration = narration;
                              if (auto replay = pager->nodes.replay.lock())
                                replay->isVisible = true;
                            });
}

void open_large_view(const PagerPtr& pager, int k);

// A thumbnail is only offered when the large picture it opens is there too.
void raise_thumbnail(const PagerPtr& pager, int k) {
  const auto small = pager->question.pondrix_thumbnail(k);
  const auto large = pager->question.pondrix_large(k);
  auto layer = pager->nodes.thumbnail.lock();
  if (!small || !large || !layer || !picture_exists(pager->app.platform.files(), *large)) return;
  auto thumbnail = pager->app.platform.nodes().image(*small);
  if (!thumbnail) return;
  thumbnail->name = "thumbnail";
  thumbnail->x = kThumbnailX;
  thumbnail->y = kThumbnailStartY;
  thumbnail->alpha = kThumbnailStartAlpha;
  thumbnail->on_tap = [pager, k] {
    open_large_view(pager, k);
    return true;
  };
  layer->insert(thumbnail);
  pager->scene.transitions().to(thumbnail, px::Props{.y = kThumbnailEndY, .alpha = 1.0f}, kFlyInMs);
}

// A child taps the cloud they see: the cloud takes its answer wherever its picture shows
// above the footer, which covers its lower part, and its clear corners let taps through.
void fly_in(Pager& pager, px::Group& layer, const CloudFlight& flight,
            std::function<bool()> answer) {
  px::NodeFactory& nodes = pager.app.platform.nodes();
  auto cloud = nodes.image(flight.picture, kCloudSize.w, kCloudSize.h);
  if (!cloud) return;
  cloud->name = flight.name;
  cloud->x = flight.from_x;
  cloud->y = kCloudCentreY;
  cloud->alpha = 0;
  cloud->hit_shape = [shown = nodes.shown_shape(*cloud)](px::Vec2 p) {
    return p.y < kFooterTop - kCloudCentreY && shown(p);
  };
  cloud->on_tap = std::move(answer);
  layer.insert(cloud);
  pager.scene.transitions().to(cloud, px::Props{.x = flight.to_x, .alpha = 1.0f}, kFlyInMs);
}

std::function<bool()> answer_no(const PagerPtr& pager);
std::function<bool()> answer_yes(const PagerPtr& pager);

// The clouds and their tap areas wake when the red cloud lands. The clock says when, not
// the cloud, so a page whose cloud pictures are missing can still be judged.
void fly_clouds_in(const PagerPtr& pager) {
  if (auto layer = pager->nodes.clouds.lock()) {
    fly_in(*pager, *layer, kRedCloud, answer_no(pager));
    fly_in(*pager, *layer, kBlueCloud, answer_yes(pager));
  }
  pager->answering = false;
  pager->arrival = pager->scene.timers().after(kFlyInMs, [pager] { pager->answering = true; });
}

void show_position(const PagerPtr& pager) {
  stop_clouds(*pager);
  if (auto like = pager->nodes.like.lock()) set_like_look(pager->app, *like, false);
  clear(pager->nodes.picture);
  clear(pager->nodes.clouds);
  clear(pager->nodes.thumbnail);
  const int k = pager->range.pondrix_at(pager->position);
  read_aloud(pager, k, draw_pondrix_page(*pager, k));
  raise_thumbnail(pager, k);
  fly_clouds_in(pager);
}

// Moving ---------------------------------------------------------------------------------

void leave_forward(Pager& pager) {
  AppState& state = pager.app.state;
  state.prev_scr_truth = pager.position - 1;  // the position just left
  state.scr_coun = pager.position - 1;
  state.truth_toggle = 0;  // the interstitial plays its forward variant
  clear(pager.nodes.picture);
  clear(pager.nodes.clouds);
  pager.scene.leave("truth_disp", px::Slide::from_right);
}

void leave_backward(Pager& pager) {
  clear(pager.nodes.picture);
  clear(pager.nodes.clouds);
  pager.scene.leave("page1st", px::Slide::from_left);
}

// `clap`: the clap sounds as the next pondrix is shown; none sounds on the way to the truth.
void next(const PagerPtr& pager, bool clap) {
  pager->position++;
  stop_clouds(*pager);
  clear(pager->nodes.thumbnail);
  if (pager->position > pager->range.last) {
    leave_forward(*pager);
    return;
  }
  show_position(pager);
  if (clap) ply_ans_sound_no(pager->app);
}

void previous(const PagerPtr& pager) {
  pager->position--;
  stop_clouds(*pager);
  clear(pager->nodes.thumbnail);
  if (pager->position < pager->range.first) {
    leave_backward(*pager);
    return;
  }
  show_position(pager);
}

// The large view -----------------------------------------------------------------------

void close_large_view(Pager& pager) {
  if (auto view = pager.nodes.large_view.lock()) view->remove_self();
  pager.app.state.phase = "1";
  if (auto page = pager.nodes.page.lock()) page->alpha = 1;
}

void open_large_view(const PagerPtr& pager, int k) {
  px::NodeFactory& nodes = pager->app.platform.nodes();
  auto close = [pager] {
    close_large_view(*pager);
    return true;
  };
  auto view = nodes.group("large_view");
  auto veil = nodes.rect(px::kContentWidth, px::kContentHeight, px::Color{255, 255, 255, 255});
  veil->name = "veil";
  veil->anchorX = veil->anchorY = 0;
  veil->alpha = kVeilAlpha;
  veil->on_tap = close;
  view->insert(veil);
  if (auto large = nodes.image(pager->question.pondrix_large(k).value_or(px::ImageSpec{}))) {
    large->name = "large_image";
    large->x = kScreenCentre.x;
    large->y = kScreenCentre.y;
    large->on_tap = close;
    view->insert(large);
  }
  if (auto button = nodes.image("close2.png", kCloseSize.w, kCloseSize.h)) {
    button->name = "close_button";
    button->x = kCloseCentre.x;
    button->y = kCloseCentre.y;
    button->on_tap = close;
    view->insert(button);
  }
  if (auto page = pager->nodes.page.lock()) page->alpha = kDimmedAlpha;
  pager->scene.view().insert(view);
  pager->nodes.large_view = view;
  // Holds the reading flow: swipes, the arrows, the like and the blue cloud rest.
  pager->app.state.phase = 0;
}

// Building the screen -----------------------------------------------------------------

void like(const PagerPtr& pager) {
  App& app = pager->app;
  std::weak_ptr<px::Button> button = pager->nodes.like;
  send_package_like(app, package_name(app.state), [&app, button] {
    if (auto shown = button.lock()) set_like_look(app, *shown, true);
  });
}

std::shared_ptr<px::Button> like_button(const PagerPtr& pager) {
  px::ButtonSpec look;
  look.normal.path = kLikePicture;
  look.w = kLikeSize.w;
  look.h = kLikeSize.h;
  auto button = pager->app.platform.nodes().button(look);
  button->name = "like_button";
  button->x = kLikeX;
  button->y = kFooterCentreY;
  button->on_tap = [pager] {
    if (pager->app.state.phase_open()) like(pager);
    return true;
  };
  return button;
}

std::shared_ptr<px::Group> footer(const PagerPtr& pager) {
  ReadingFooter footer = reading_footer(pager->app, kFooter);
  footer.back->on_release = [pager] {
    if (pager->app.state.phase_open()) previous(pager);
  };
  footer.forward->on_release = [pager] {
    if (pager->app.state.phase_open()) next(pager, false);
  };
  footer.home->on_tap = [pager] {
    stop_clouds(*pager);
    pager->scene.leave("main_index", px::Slide::from_left);
    return true;
  };
  auto like = like_button(pager);
  footer.group->insert(like);
  pager->nodes.like = like;
  if (auto replay = replay_button(pager->app, kReplayCentre, [pager] {
        if (pager->narration) pager->narration->read();
      })) {
    footer.group->insert(replay);
    pager->nodes.replay = replay;
  }
  return footer.group;
}

// The red cloud answers no and moves on, clapping when another pondrix follows; the blue
// one answers yes and stays. Each cloud and the tap area beneath it answer alike.
std::function<bool()> answer_no(const PagerPtr& pager) {
  return [pager] {
    if (pager->answering) next(pager, true);
    return true;
  };
}

std::function<bool()> answer_yes(const PagerPtr& pager) {
  return [pager] {
    if (pager->answering && pager->app.state.phase_open()) ply_ans_sound_yes(pager->app);
    return true;
  };
}

void add_answer_areas(const PagerPtr& pager, px::Group& page) {
  auto red = button_back_red(pager->app);
  red->on_tap = answer_no(pager);
  page.insert(red);
  auto blue = button_back_blue(pager->app);
  blue->on_tap = answer_yes(pager);
  page.insert(blue);
}

void add_layer(px::Group& page, const char* name, std::weak_ptr<px::Group>& slot) {
  auto layer = px::Group::create(name);
  page.insert(layer);
  slot = layer;
}

// Bottom to top: the swipes, the background, the pondrix, its thumbnail, the answer
// areas beneath their clouds, and the footer over the clouds' lower part.
std::shared_ptr<px::Group> build_page(const PagerPtr& pager) {
  App& app = pager->app;
  auto page = app.platform.nodes().group("page");
  pager->nodes.page = page;
  page->insert(swipe_area(
      app,
      [pager] {
        if (pager->app.state.phase_open()) next(pager, false);
      },
      [pager] {
        if (pager->app.state.phase_open()) previous(pager);
      }));
  if (auto background = app.platform.nodes().image(pager->question.background())) {
    background->name = "background";
    background->anchorX = background->anchorY = 0;
    page->insert(background);
  }
  add_layer(*page, "picture_layer", pager->nodes.picture);
  add_layer(*page, "thumbnail_layer", pager->nodes.thumbnail);
  add_answer_areas(pager, *page);
  add_layer(*page, "cloud_layer", pager->nodes.clouds);
  page->insert(footer(pager));
  return page;
}

}  // namespace

void quespage(App& app, px::SceneScope& scene) {
  app.state.truth_toggle.reset();
  auto pager = std::make_shared<Pager>(app, scene);
  pager->position = app.state.scr_coun;
  scene.view().insert(build_page(pager));
  show_position(pager);
}

}  // namespace pondrix
