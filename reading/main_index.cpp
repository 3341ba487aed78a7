#include "reading/main_index.h"

#include <memory>
#include <vector>

#include "reading/chapter_questions.h"
#include "reading/chapter_row_layout.h"
#include "reading/chapter_rows.h"
#include "reading/on_device_marks.h"
#include "shell/boxed_text_style.h"
#include "shell/question_hand_over.h"
#include "shell/row_background_cycle.h"
#include "shell/screen_header.h"
#include "shell/screen_list.h"
#include "store/builtin_package.h"
#include "store/install_marks.h"

namespace pondrix {
namespace {

constexpr float kListTop = 83;  // just under the header bar
constexpr float kSpaceBelowLastRow = 50;
// The tapped row shows its touch for a moment before the question page slides in.
constexpr int64_t kOpenDelayMs = 100;
// The offer to fetch every question, in the header between the title and the sound toggle.
constexpr px::Vec2 kFetchAllCentre{620, 40};
constexpr px::Size kFetchAllSize{70, 70};

// What the scene's rows, its offer and their taps share; it lives as long as the scene.
struct ChapterIndex {
  explicit ChapterIndex(App& app) : questions(app), marks(app) {}
  ChapterQuestions questions;
  OnDeviceMarks marks;
  std::unique_ptr<ChapterRows> rows;
};

void add_background(App& app, px::SceneScope& scene) {
  auto background =
      app.platform.nodes().image("tmp back/newbdg.jpg", px::kContentWidth, px::kContentHeight);
  if (!background) return;
  background->name = "background";
  background->x = px::kContentWidth / 2;
  background->y = px::kContentHeight / 2;
  scene.view().insert(background);
}

void add_header(App& app, px::SceneScope& scene) {
  const ScreenHeader header = add_screen_header(app, scene.view(), "Index", true);
  header.back->on_release = [&scene] { scene.leave("index_menu2", px::Slide::from_left); };
}

void open_builtin_question(App& app, px::SceneScope& scene, int number) {
  // Question 1 is entry 0 of the built-in table. The folder is stored just before the switch
  // because page1st builds its pictures from the app state as it opens.
  scene.timers().after(kOpenDelayMs, [&app, number] {
    app.state.sel_dr_nm = std::string(builtin_questions()[static_cast<size_t>(number - 1)].folder);
    app.platform.native().set_activity_indicator(false);
    app.platform.scenes().go_to("page1st", px::Slide::from_right);
  });
}

// Only an install mark of exactly 1 opens the question from the device; with any other value the
// tap goes to the download scene. The mark is also left in `down`.
void open_downloaded_question(App& app, px::SceneScope& scene, int number) {
  AppState& state = app.state;
  const int64_t mark = question_install_mark(app.platform.files(), state.block_name_send, number);
  state.down = static_cast<int>(mark);
  if (mark != 1) {
    // The download scene fetches the question archive and goes on to the page itself.
    state.go_from = GoFrom::fetch_question;
    app.platform.native().set_activity_indicator(true);
    scene.leave("new_index", px::Slide::from_right);
    return;
  }
  // For a question on the device, a tap does nothing while the phase is closed, beyond the number
  // and mark already stored.
  if (!state.phase_open()) return;
  state.go_from = GoFrom::on_device;
  scene.timers().after(kOpenDelayMs, [&app, number] {
    // Must come before go_to, since page1st reads the app state while it is being built.
    hand_over_downloaded_question(app.state, number);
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

void place(const std::shared_ptr<px::Node>& node, const std::string& name, px::Vec2 at) {
  node->name = name;
  node->x = at.x;
  node->y = at.y;
}

// The tap area, then the background, the caption and the picture on top, and for a
// downloaded question its mark of whether it is on the device; only the tap area takes
// the tap, so a tap anywhere on the row opens it, with or without pictures.
ChapterRows::Nodes make_row(App& app, px::SceneScope& scene, ChapterIndex& index,
                            const ChapterQuestion& question) {
  const PackageSource source = index.questions.source();
  const int n = question.number;
  const ChapterRowLayout layout = chapter_row_layout(source, n);
  px::NodeFactory& nodes = app.platform.nodes();
  const std::string suffix = std::to_string(n);
  ChapterRows::Nodes row;

  const px::Box box{layout.centre.x - kRowBackgroundSize.w / 2,
                    layout.centre.y - kRowBackgroundSize.h / 2, kRowBackgroundSize.w,
                    kRowBackgroundSize.h};
  row.push_back(make_row_tap_area(app, box, "row_tap" + suffix, [&app, &scene, source, n] {
    open_question(app, scene, source, n);
  }));
  if (auto background =
          nodes.image(std::string(row_background(n)), kRowBackgroundSize.w, kRowBackgroundSize.h)) {
    place(background, "row" + suffix, layout.centre);
    row.push_back(background);
  }

  auto caption =
      nodes.text(question.caption, boxed_text_style("Chalkduster", 36, layout.caption_size));
  place(caption, "caption" + suffix, layout.caption_centre);
  row.push_back(caption);

  px::ImageSpec picture_spec = question.picture;
  picture_spec.w = layout.picture_size.w;
  picture_spec.h = layout.picture_size.h;
  if (auto picture = nodes.image(picture_spec)) {
    place(picture, "picture" + suffix, layout.picture_centre);
    row.push_back(picture);
  }
  if (source == PackageSource::downloaded) {
    if (auto mark = index.marks.mark_picture(n, layout)) row.push_back(mark);
  }
  return row;
}

// Shown once the package is found to have a question that is not on the device: a tap
// fetches all of them, one after another, in the download scene.
void offer_every_question(App& app, px::SceneScope& scene) {
  if (!some_question_not_installed(app.platform.files(), app.state.block_name_send)) return;
  px::ButtonSpec look;
  look.normal = {px::Root::resources, "images/fetch_all.png"};
  look.pressed = {px::Root::resources, "images/fetch_all_over.png"};
  look.w = kFetchAllSize.w;
  look.h = kFetchAllSize.h;
  auto offer = app.platform.nodes().button(look);
  place(offer, "fetch_all", kFetchAllCentre);
  offer->on_release = [&app, &scene] {
    app.state.go_from = GoFrom::fetch_every_question;
    app.platform.native().set_activity_indicator(true);
    scene.leave("new_index", px::Slide::from_right);
  };
  scene.view().insert(offer);
}

}  // namespace

void main_index(App& app, px::SceneScope& scene) {
  add_background(app, scene);
  auto index = std::make_shared<ChapterIndex>(app);
  add_header(app, scene);
  auto list = add_screen_list(app, scene.view(), kListTop, px::kContentHeight, kSpaceBelowLastRow);
  index->rows = std::make_unique<ChapterRows>(
      *list, index->questions,
      [&app, &scene, weak = std::weak_ptr<ChapterIndex>(index)](const ChapterQuestion& question) {
        auto held = weak.lock();
        return held ? make_row(app, scene, *held, question) : ChapterRows::Nodes{};
      });
  // The list holds the rows' maker, and the maker the scene's state, for the scene's life.
  list->on_scroll = [index] { index->rows->follow_list(); };
  index->rows->follow_list();
  // Every question's mark is read only after the first frame: opening a long package
  // waits for no more than its rows in reach.
  if (index->questions.source() == PackageSource::downloaded)
    scene.timers().after(0, [&app, &scene] { offer_every_question(app, scene); });
}

}  // namespace pondrix
