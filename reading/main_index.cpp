#include "reading/main_index.h"

#include <memory>
#include <vector>

#include "app/sound_img.h"
#include "reading/chapter_questions.h"
#include "reading/chapter_row_layout.h"
#include "reading/row_background_cycle.h"
#include "reading/scene_exit.h"
#include "store/builtin_package.h"
#include "store/install_marks.h"

namespace pondrix {
namespace {

constexpr float kListTop = 83;  // just under the header bar
constexpr float kSpaceBelowLastRow = 50;
constexpr px::Vec2 kBackButtonCentre{45, 40};
constexpr px::Vec2 kTitleCentre{(px::kContentWidth + 10) / 2, 40};  // the bar is 10 wider
constexpr px::Vec2 kSoundToggleCentre{px::kContentWidth - 55, 40};
constexpr float kSoundToggleScale = 0.85f;
// The tapped row shows its touch for a moment before the question page slides in.
constexpr int64_t kOpenDelayMs = 100;
// The pondrix pager reads this for a downloaded question: its six pondrixes.
constexpr int kDownloadedQueCount = 8;

void add_background(App& app, px::SceneScope& scene) {
  auto background =
      app.platform.nodes().image("tmp back/newbdg.jpg", px::kContentWidth, px::kContentHeight);
  if (!background) return;
  background->name = "background";
  background->x = px::kContentWidth / 2;
  background->y = px::kContentHeight / 2;
  scene.view().insert(background);
}

void add_title(App& app, px::SceneScope& scene) {
  px::TextStyle style;
  style.font = "helvetica neue";
  style.size = 45;
  style.color = {255, 255, 255, 255};
  style.mode = px::TextMode::embossed;
  auto title = app.platform.nodes().text("Index", style);
  title->name = "title";
  title->x = kTitleCentre.x;
  title->y = kTitleCentre.y;
  scene.view().insert(title);
}

void add_header(App& app, px::SceneScope& scene) {
  if (auto bar = header_img(app)) scene.view().insert(bar);
  add_title(app, scene);

  auto back = back_img23(app);
  back->x = kBackButtonCentre.x;
  back->y = kBackButtonCentre.y;
  back->on_release = [&app, &scene] {
    leave_scene(app, scene, "index_menu2", px::Slide::from_left);
  };
  scene.view().insert(back);

  auto toggle = sound_toggle(app, true, kSoundToggleScale);
  toggle->x = kSoundToggleCentre.x;
  toggle->y = kSoundToggleCentre.y;
  scene.view().insert(toggle);
}

std::shared_ptr<px::ScrollView> add_list(App& app, px::SceneScope& scene) {
  auto list =
      app.platform.nodes().scroll_view(px::kContentWidth, px::kContentHeight, kSpaceBelowLastRow);
  list->name = "list";
  list->anchorX = list->anchorY = 0;
  list->y = kListTop;
  scene.view().insert(list);
  return list;
}

void open_builtin_question(App& app, px::SceneScope& scene, int number) {
  scene.timers().after(kOpenDelayMs, [&app, number] {
    app.state.sel_dr_nm = std::string(builtin_questions()[static_cast<size_t>(number - 1)].folder);
    app.platform.native().set_activity_indicator(false);
    app.platform.scenes().go_to("page1st", px::Slide::from_right);
  });
}

void open_downloaded_question(App& app, px::SceneScope& scene, int number) {
  AppState& state = app.state;
  const int64_t mark = question_install_mark(app.platform.files(), state.block_name_send, number);
  state.down = static_cast<int>(mark);
  if (mark != 1) {
    // The download scene fetches the question archive and goes on to the page itself.
    state.go_from = 3;
    app.platform.native().set_activity_indicator(true);
    leave_scene(app, scene, "new_index", px::Slide::from_right);
    return;
  }
  if (!state.phase_open()) return;
  state.go_from = 4;
  scene.timers().after(kOpenDelayMs, [&app, number] {
    app.state.question_index = number;
    app.state.que_count = kDownloadedQueCount;
    app.platform.native().set_activity_indicator(false);
    app.platform.scenes().go_to("page1st", px::Slide::from_right);
  });
}

void open_question(App& app, px::SceneScope& scene, PackageSource source, int number) {
  app.state.zip_index = number;
  if (source == PackageSource::builtin)
    open_builtin_question(app, scene, number);
  else
    open_downloaded_question(app, scene, number);
}

px::TextStyle caption_style(px::Size box) {
  px::TextStyle style;
  style.font = "Chalkduster";
  style.size = 36;
  style.color = {255, 255, 255, 255};
  style.mode = px::TextMode::wrapped;
  style.align = px::TextAlign::center;
  style.wrap_width = box.w;
  style.wrap_height = box.h;
  return style;
}

// Background first, then the caption, then the picture on top; only the background
// takes the tap, so a tap anywhere on the row opens it.
void add_row(App& app, px::SceneScope& scene, px::ScrollView& list, PackageSource source,
             const ChapterQuestion& question) {
  const int n = question.number;
  const ChapterRowLayout layout = chapter_row_layout(source, n);
  px::NodeFactory& nodes = app.platform.nodes();
  const std::string suffix = std::to_string(n);

  if (auto background =
          nodes.image(std::string(row_background(n)), kRowBackgroundSize.w, kRowBackgroundSize.h)) {
    background->name = "row" + suffix;
    background->x = layout.centre.x;
    background->y = layout.centre.y;
    background->on_tap = [&app, &scene, source, n] {
      open_question(app, scene, source, n);
      return true;
    };
    list.content().insert(background);
  }

  auto caption = nodes.text(question.caption, caption_style(layout.caption_size));
  caption->name = "caption" + suffix;
  caption->x = layout.caption_centre.x;
  caption->y = layout.caption_centre.y;
  list.content().insert(caption);

  px::ImageSpec picture_spec = question.picture;
  picture_spec.w = layout.picture_size.w;
  picture_spec.h = layout.picture_size.h;
  if (auto picture = nodes.image(picture_spec)) {
    picture->name = "picture" + suffix;
    picture->x = layout.picture_centre.x;
    picture->y = layout.picture_centre.y;
    list.content().insert(picture);
  }
}

}  // namespace

void main_index(App& app, px::SceneScope& scene) {
  add_background(app, scene);
  const PackageSource source = package_source(app.state);
  const std::vector<ChapterQuestion> questions = source == PackageSource::builtin
                                                     ? builtin_chapter_questions()
                                                     : downloaded_chapter_questions(app);
  add_header(app, scene);
  auto list = add_list(app, scene);
  for (const ChapterQuestion& question : questions) add_row(app, scene, *list, source, question);
}

}  // namespace pondrix
