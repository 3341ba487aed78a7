#include "reading/spoken_line_follower.h"

#include <algorithm>
#include <cmath>

namespace pondrix {
namespace {

constexpr int64_t kGlideMs = 600;
constexpr int64_t kStepMs = 1000 / px::kFramesPerSecond;
// The part of the view a spoken word may lie in before the area moves on: clear of its top
// edge, and above its lower part, so that the next lines show too.
constexpr float kTopMargin = 20;
constexpr float kBottomShare = 0.75f;
constexpr float kLineShare = 0.25f;  // where the line is brought to, from the top
// Below this the area is where the follower put it; anything more is the child's scroll.
constexpr float kScrollTolerance = 0.5f;

class SpokenLineFollower : public std::enable_shared_from_this<SpokenLineFollower> {
 public:
  SpokenLineFollower(App& app, px::SceneScope& scene, const std::shared_ptr<px::ScrollView>& area)
      : app_(app), timers_(scene.timers()), area_(area), expected_(area->scroll_y()) {}

  // "Read to me": the area follows again, from where it is.
  void resume() {
    auto area = area_.lock();
    if (!area) return;
    following_ = true;
    expected_ = area->scroll_y();
  }

  void show(const px::Box& word) {
    auto area = area_.lock();
    if (!area || !following_ || scrolled_by_child(*area)) return;
    const float top = area->scroll_y(), view = area->height;
    if (word.y >= top + kTopMargin && word.y + word.h <= top + view * kBottomShare) return;
    glide(*area, std::clamp(word.y - view * kLineShare, 0.0f, area->max_scroll()));
  }

 private:
  bool scrolled_by_child(const px::ScrollView& area) {
    if (std::abs(area.scroll_y() - expected_) <= kScrollTolerance) return false;
    following_ = false;
    timers_.cancel(step_);
    return true;
  }

  void glide(px::ScrollView& area, float to) {
    timers_.cancel(step_);
    from_ = area.scroll_y();
    to_ = to;
    start_ = app_.platform.now_ms();
    std::weak_ptr<SpokenLineFollower> weak = weak_from_this();
    step_ = timers_.every(kStepMs, [weak] {
      if (auto follower = weak.lock()) follower->step();
    });
  }

  // Eased in and out: it starts and ends gently.
  void step() {
    auto area = area_.lock();
    if (!area || scrolled_by_child(*area)) return;
    const float done =
        std::min(1.0f, static_cast<float>(app_.platform.now_ms() - start_) / kGlideMs);
    const float eased = done * done * (3 - 2 * done);
    area->scroll_to(from_ + (to_ - from_) * eased);
    expected_ = area->scroll_y();
    if (done >= 1) timers_.cancel(step_);
  }

  App& app_;
  px::Timers& timers_;
  std::weak_ptr<px::ScrollView> area_;
  bool following_ = true;
  float expected_ = 0;  // where the area was last put
  float from_ = 0, to_ = 0;
  int64_t start_ = 0;
  px::TimerId step_ = 0;
};

}  // namespace

void follow_spoken_line(App& app, px::SceneScope& scene,
                        const std::shared_ptr<px::ScrollView>& area, PageNarration& narration) {
  auto follower = std::make_shared<SpokenLineFollower>(app, scene, area);
  narration.on_read = [follower] { follower->resume(); };
  narration.on_word = [follower](const px::Box& word) { follower->show(word); };
}

}  // namespace pondrix
