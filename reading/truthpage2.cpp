#include "reading/truthpage2.h"

#include <memory>

#include "reading/question_pictures.h"
#include "reading/read_aloud_page.h"
#include "reading/reading_footer.h"
#include "reading/spoken_line_follower.h"

namespace pondrix {
namespace {

// The scrolling area ends where the footer begins.
constexpr px::Size kScrollArea{px::kContentWidth, kFooterTop};
constexpr float kSpaceBelowTruth = 30;
// In the footer, in the gap between the sound toggle (x 237 to 327) and the home button
// (x 431 to 517).
constexpr px::Vec2 kReplayCentre{379, kFooterCentreY};

void add_background(App& app, px::SceneScope& scene, const QuestionPictures& question) {
  if (auto background = app.platform.nodes().image(question.background())) {
    background->name = "background";
    background->anchorX = background->anchorY = 0;
    scene.view().insert(background);
  }
}

// The truth picture in its scrolling area; its marker lies beside it in the area's
// content, so it scrolls with the words.
std::shared_ptr<px::ScrollView> add_truth(App& app, px::SceneScope& scene,
                                          const QuestionPictures& question,
                                          std::shared_ptr<px::Image>& picture) {
  auto area = app.platform.nodes().scroll_view(kScrollArea.w, kScrollArea.h, kSpaceBelowTruth);
  area->name = "truth_scroll";
  area->anchorX = area->anchorY = 0;
  if (auto truth = app.platform.nodes().image(question.truth(app.state.img_height))) {
    truth->name = "truth_image";
    truth->anchorY = 0;  // centred across, its top edge at the top of the area
    truth->x = kScrollArea.w / 2;
    truth->y = 0;
    area->content().insert(truth);
    picture = truth;
  }
  scene.view().insert(area);
  return area;
}

void add_footer(App& app, px::SceneScope& scene, const std::weak_ptr<px::ScrollView>& truth) {
  ReadingFooter footer = reading_footer(app, kTruthPagesFooter);
  footer.back->on_release = [&app, &scene] {
    app.state.truth_toggle = 1;  // the interstitial plays backwards, to the last pondrix
    scene.leave("truth_disp", px::Slide::from_left);
  };
  // The end of the question: the truth goes, and the chapter index comes in.
  footer.forward->on_release = [&scene, truth] {
    if (auto area = truth.lock()) area->remove_self();
    scene.leave("main_index", px::Slide::from_right);
  };
  footer.home->on_tap = [&scene] {
    scene.leave("main_index", px::Slide::from_left);
    return true;
  };
  scene.view().insert(footer.group);
}

}  // namespace

void truthpage2(App& app, px::SceneScope& scene) {
  app.state.truth_toggle.reset();
  const QuestionPictures question(app.state);
  add_background(app, scene, question);
  std::shared_ptr<px::Image> picture;
  auto truth = add_truth(app, scene, question, picture);
  add_footer(app, scene, truth);
  // While it is read the truth scrolls along with the spoken line.
  std::weak_ptr<px::ScrollView> area = truth;
  read_page_aloud(app, scene, question.truth_voice(), picture, scene.view(), kReplayCentre,
                  [&app, &scene, area](PageNarration& narration) {
                    if (auto shown = area.lock()) follow_spoken_line(app, scene, shown, narration);
                  });
}

}  // namespace pondrix
