#include "reading/page1st.h"

#include "reading/package_source.h"
#include "reading/question_pictures.h"
#include "reading/read_aloud_page.h"
#include "reading/swipe_area.h"

namespace pondrix {
namespace {

constexpr int64_t kAutoAdvanceMs = 4000;
// After a reading of the page ends, before the page moves on.
constexpr int64_t kAfterReadingMs = 600;
constexpr px::Vec2 kScreenCentre{px::kContentWidth / 2, px::kContentHeight / 2};
constexpr px::Vec2 kPictureCentre{384, 462};
// Below the question picture, on the background only, where the pondrix pager that
// follows has its replay button (between its sound toggle and home button).
constexpr px::Vec2 kReplayCentre{309, 974};
// The pondrix pager's first page: built-in questions start at their first pondrix,
// downloaded ones one page further on.
constexpr int kBuiltinFirstPondrixPage = 1;
constexpr int kDownloadedFirstPondrixPage = 2;

int first_pondrix_page(PackageSource source) {
  return source == PackageSource::builtin ? kBuiltinFirstPondrixPage : kDownloadedFirstPondrixPage;
}

std::shared_ptr<px::Image> add_picture(App& app, px::SceneScope& scene, const px::ImageSpec& look,
                                       px::Vec2 centre, const char* name) {
  auto picture = app.platform.nodes().image(look);
  if (!picture) return nullptr;
  picture->name = name;
  picture->x = centre.x;
  picture->y = centre.y;
  scene.view().insert(picture);
  return picture;
}

// The page's narration, once it has one (its files may come after the page is shown).
using HeardNarration = std::shared_ptr<std::weak_ptr<PageNarration>>;

// The page moves on, unless its narration is being read (by the setting or by a tap): then
// it waits for the reading to end, and a little more, and looks again.
void move_on_when_heard(App& app, px::SceneScope& scene, const HeardNarration& narration) {
  if (auto reading = narration->lock(); reading && reading->reading()) {
    reading->on_finished = [&app, &scene, narration] {
      scene.timers().after(kAfterReadingMs, [&app, &scene, narration] {
        move_on_when_heard(app, scene, narration);
      });
    };
    return;
  }
  // While an enlarged picture holds the reading flow the page stays.
  if (app.state.phase_open()) app.platform.scenes().go_to("quespage", px::Slide::from_right);
}

void start_auto_advance(App& app, px::SceneScope& scene, const HeardNarration& narration) {
  scene.timers().after(kAutoAdvanceMs,
                       [&app, &scene, narration] { move_on_when_heard(app, scene, narration); });
}

}  // namespace

void page1st(App& app, px::SceneScope& scene) {
  // A download that led here may have left the indicator showing.
  app.platform.native().set_activity_indicator(false);

  // A swipe stops the timer as it leaves, so the page switches once only.
  scene.view().insert(swipe_area(
      app, [&scene] { scene.leave("quespage", px::Slide::from_right); },
      [&scene] { scene.leave("main_index", px::Slide::from_left); }));
  const QuestionPictures pictures(app.state);
  add_picture(app, scene, pictures.background(), kScreenCentre, "background");
  // Some built-in questions have no picture of their own: nothing is drawn then.
  auto question =
      add_picture(app, scene, pictures.question_page(), kPictureCentre, "question_picture");
  app.state.scr_coun = first_pondrix_page(pictures.source());
  auto narration = std::make_shared<std::weak_ptr<PageNarration>>();
  read_page_aloud(app, scene, pictures.question_voice(), question, scene.view(), kReplayCentre,
                  [narration](PageNarration& made) { *narration = made.weak_from_this(); });

  start_auto_advance(app, scene, narration);
}

}  // namespace pondrix
