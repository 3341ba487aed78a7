/*
 * Plays a timed banner between two scenes. Building the scene starts the banner's slide in and one
 * timer; when that fires, or when a swipe or the back or forward button comes first, `start_step`
 * replaces what is running with a slide out and a delayed scene switch. The handlers and the timer
 * share one `Interstitial`, which holds the banner and the pending timer they have to cancel.
 */
#include "reading/truth_disp.h"

#include <functional>
#include <memory>

#include "reading/question_pictures.h"
#include "reading/reading_footer.h"
#include "reading/swipe_area.h"

namespace pondrix {
namespace {

constexpr px::Size kBannerSize{464, 76};
constexpr float kBannerTop = 462;
constexpr float kForwardStartLeft = 668;  // mostly beyond the right edge
constexpr float kBackwardStartLeft = -200;
constexpr float kArrivedLeft = 209;
constexpr int64_t kSlideInMs = 1000;
constexpr int64_t kPauseMs = 1000;
// The next screen is asked for while the banner is still on its way out.
constexpr int64_t kSwitchAfterMs = 1400;

struct Step {
  float out_left;  // where the banner's left edge ends up
  int64_t ms;
};
// From rest at 209 the forward banner covers 1009 units in 2000 ms, so the switch at 1400 ms falls
// within its slide; the backward one covers 659 units in 1200 ms and is out 200 ms before the
// switch.
constexpr Step kForwardStep{-800, 2000};
constexpr Step kBackwardStep{868, 1200};

// Kept alive by the closures that capture it. The banner is held weakly because the view owns it;
// when it is missing, the timed steps still run.
struct Interstitial {
  Interstitial(App& app_in, px::SceneScope& scene_in) : app(app_in), scene(scene_in) {}
  App& app;
  px::SceneScope& scene;
  std::weak_ptr<px::Image> banner;
  px::TimerId pending = 0;  // the pause or a step's switch: never more than one
};
using InterstitialPtr = std::shared_ptr<Interstitial>;

void stop(Interstitial& screen) {
  if (auto banner = screen.banner.lock()) screen.scene.transitions().cancel_for(banner.get());
  screen.scene.timers().cancel(screen.pending);
}

// Stopping first keeps a single switch pending and a single transition on the banner. A second
// swipe 1000 ms into a step therefore restarts the wait, and the switch comes at 2400 ms instead
// of 1400.
void start_step(Interstitial& screen, const Step& step, std::function<void()> switch_scene) {
  stop(screen);
  if (auto banner = screen.banner.lock())
    screen.scene.transitions().to(banner, px::Props{.x = step.out_left}, step.ms);
  screen.pending = screen.scene.timers().after(kSwitchAfterMs, std::move(switch_scene));
}

void step_forward(Interstitial& screen) {
  start_step(screen, kForwardStep,
             [&scene = screen.scene] { scene.leave("truthpage2", px::Slide::from_right); });
}

// `scr_coun` is written just before leaving, which serves the swipe and the automatic step; the
// back button has already set the same value. Without `prev_scr_truth` the position stays as it
// is.
void step_backward(Interstitial& screen) {
  start_step(screen, kBackwardStep, [&app = screen.app, &scene = screen.scene] {
    app.state.scr_coun = app.state.prev_scr_truth.value_or(app.state.scr_coun);
    scene.leave("quespage", px::Slide::from_left);
  });
}

// A step chosen by the reader also records its direction in `truth_toggle`, as it may differ from
// the one the screen opened with; the automatic step follows the opening direction and leaves the
// toggle alone.
void go_forward(Interstitial& screen) {
  screen.app.state.truth_toggle = 0;
  step_forward(screen);
}

void go_backward(Interstitial& screen) {
  screen.app.state.truth_toggle = 1;
  step_backward(screen);
}

void add_background(Interstitial& screen) {
  const QuestionPictures question(screen.app.state);
  if (auto background = screen.app.platform.nodes().image(question.background())) {
    background->name = "background";
    background->anchorX = background->anchorY = 0;
    screen.scene.view().insert(background);
  }
}

void add_footer(const InterstitialPtr& screen) {
  ReadingFooter footer = reading_footer(screen->app, kTruthPagesFooter);
  footer.forward->on_release = [screen] { go_forward(*screen); };
  footer.back->on_release = [screen] {
    AppState& state = screen->app.state;
    state.scr_coun = state.prev_scr_truth.value_or(state.scr_coun);
    go_backward(*screen);
  };
  footer.home->on_tap = [screen] {
    screen->scene.leave("main_index", px::Slide::from_left);
    return true;
  };
  screen->scene.view().insert(footer.group);
}

// Forward, the banner enters from the right, from 668 to 209; backward, from the left, from -200
// to 209.
void slide_banner_in(Interstitial& screen, bool forward) {
  auto banner =
      screen.app.platform.nodes().image("images/truthis.png", kBannerSize.w, kBannerSize.h);
  if (!banner) return;
  banner->name = "banner";
  banner->anchorX = banner->anchorY = 0;  // placed by its left and top edges
  banner->x = forward ? kForwardStartLeft : kBackwardStartLeft;
  banner->y = kBannerTop;
  screen.scene.view().insert(banner);
  screen.banner = banner;
  screen.scene.transitions().to(banner, px::Props{.x = kArrivedLeft}, kSlideInMs);
}

}  // namespace

// Left alone, the screen begins its step 1000 + 1000 = 2000 ms after it is built and asks for the
// next scene at 3400 ms.
void truth_disp(App& app, px::SceneScope& scene) {
  auto screen = std::make_shared<Interstitial>(app, scene);
  // An unset toggle is not equal to 0, so it plays the backward variant.
  const bool forward = app.state.truth_toggle == 0;
  scene.view().insert(swipe_area(
      app, [screen] { go_forward(*screen); }, [screen] { go_backward(*screen); }));
  add_background(*screen);
  add_footer(screen);
  slide_banner_in(*screen, forward);
  // The pause begins when the banner has arrived; the clock times both, so the steps
  // follow even without a banner picture.
  screen->pending = scene.timers().after(kSlideInMs + kPauseMs, [screen, forward] {
    if (forward)
      step_forward(*screen);
    else
      step_backward(*screen);
  });
}

}  // namespace pondrix
