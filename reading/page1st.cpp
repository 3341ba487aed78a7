#include "reading/page1st.h"

#include <optional>
#include <string>

#include "packages/package_layout.h"
#include "reading/package_source.h"
#include "reading/question_pictures.h"
#include "reading/scene_exit.h"
#include "reading/swipe_area.h"

namespace pondrix {
namespace {

constexpr int64_t kAutoAdvanceMs = 4000;
constexpr px::Vec2 kScreenCentre{px::kContentWidth / 2, px::kContentHeight / 2};
constexpr px::Vec2 kPictureCentre{384, 462};
constexpr px::Size kBuiltinPictureSize{768, 874};
constexpr px::Size kDownloadedPictureSize{768, 924};
// The pondrix pager's first page: built-in questions start at their first pondrix,
// downloaded ones one page further on.
constexpr int kBuiltinFirstPondrixPage = 1;
constexpr int kDownloadedFirstPondrixPage = 2;

// The question page's own picture, over the question's background: drawn only if the
// question has one (some built-in questions have none).
px::ImageSpec question_page_picture(const AppState& state) {
  if (package_source(state) == PackageSource::builtin) {
    if (!state.sel_dr_nm) return {};
    return {px::Root::resources, *state.sel_dr_nm + "home.png", kBuiltinPictureSize.w,
            kBuiltinPictureSize.h};
  }
  const int number = question_number(state.question_index).value_or(0);
  // The layout refuses names and numbers that are not safe as paths: nothing is drawn.
  return {px::Root::documents, layout::question_page(package_name(state), number).value_or(""),
          kDownloadedPictureSize.w, kDownloadedPictureSize.h};
}

int first_pondrix_page(const AppState& state) {
  return package_source(state) == PackageSource::builtin ? kBuiltinFirstPondrixPage
                                                         : kDownloadedFirstPondrixPage;
}

void add_picture(App& app, px::SceneScope& scene, const px::ImageSpec& spec, px::Vec2 centre,
                 const char* name) {
  auto picture = app.platform.nodes().image(spec);
  if (!picture) return;
  picture->name = name;
  picture->x = centre.x;
  picture->y = centre.y;
  scene.view().insert(picture);
}

void start_auto_advance(App& app, px::SceneScope& scene) {
  scene.timers().after(kAutoAdvanceMs, [&app] {
    // While an enlarged picture holds the reading flow the page stays.
    if (app.state.phase_open()) app.platform.scenes().go_to("quespage", px::Slide::from_right);
  });
}

}  // namespace

void page1st(App& app, px::SceneScope& scene) {
  // A download that led here may have left the indicator showing.
  app.platform.native().set_activity_indicator(false);

  // A swipe stops the timer as it leaves, so the page switches once only.
  scene.view().insert(swipe_area(
      app, [&app, &scene] { leave_scene(app, scene, "quespage", px::Slide::from_right); },
      [&app, &scene] { leave_scene(app, scene, "main_index", px::Slide::from_left); }));
  add_picture(app, scene, QuestionPictures(app.state).background(), kScreenCentre, "background");
  add_picture(app, scene, question_page_picture(app.state), kPictureCentre, "question_picture");
  app.state.scr_coun = first_pondrix_page(app.state);

  start_auto_advance(app, scene);
}

}  // namespace pondrix
