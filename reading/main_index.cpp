/*
 * Builds the chapter index and decides where a tap on one of its rows leads. The package kind is
 * worked out once, picks the source of the questions, and travels with each row into its tap
 * handler. A tap records the question number in the app state and then takes the built-in or the
 * downloaded path. The page that opens next reads its question from that state, so the state has
 * to be filled in before the scene changes.
 */
#include "reading/main_index.h"

#include <memory>
#include <vector>

#include "reading/chapter_questions.h"
#include "reading/chapter_row_layout.h"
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

// The tap area, then the background, the caption and the picture on top; only the tap
// area takes the tap, so a tap anywhere on the row opens it, with or without pictures.
void add_row(App& app, px::SceneScope& scene, px::ScrollView& list, PackageSource source,
             const ChapterQuestion& question) {
  const int n = question.number;
  const ChapterRowLayout layout = chapter_row_layout(source, n);
  px::NodeFactory& nodes = app.platform.nodes();
  const std::string suffix = std::to_string(n);

  // The layout gives centres but the box needs its top left corner: built-in row 2, centred at y
  // 300, starts at 300 - 100 = 200 and ends at 400, where row 3 begins.
  const px::Box row{layout.centre.x - kRowBackgroundSize.w / 2,
                    layout.centre.y - kRowBackgroundSize.h / 2, kRowBackgroundSize.w,
                    kRowBackgroundSize.h};
  // The handler copies the kind and number because the question list is gone once main_index
  // returns; app and scene are held by reference and must outlive the row.
  add_row_tap_area(app, list, row, "row_tap" + suffix,
                   [&app, &scene, source, n] { open_question(app, scene, source, n); });
  if (auto background =
          nodes.image(std::string(row_background(n)), kRowBackgroundSize.w, kRowBackgroundSize.h)) {
    background->name = "row" + suffix;
    background->x = layout.centre.x;
    background->y = layout.centre.y;
    list.content().insert(background);
  }

  auto caption =
      nodes.text(question.caption, boxed_text_style("Chalkduster", 36, layout.caption_size));
  caption->name = "caption" + suffix;
  caption->x = layout.caption_centre.x;
  caption->y = layout.caption_centre.y;
  list.content().insert(caption);

  // A copy, because the question is const and its picture has no size yet; the layout's {0, 0}
  // keeps a downloaded picture at its own size.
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
  // If the downloaded read yields nothing, the screen still gets its header and an empty list.
  const std::vector<ChapterQuestion> questions = source == PackageSource::builtin
                                                     ? builtin_chapter_questions()
                                                     : downloaded_chapter_questions(app);
  add_header(app, scene);
  auto list = add_screen_list(app, scene.view(), kListTop, px::kContentHeight, kSpaceBelowLastRow);
  for (const ChapterQuestion& question : questions) add_row(app, scene, *list, source, question);
}

}  // namespace pondrix
