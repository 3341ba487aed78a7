#include "platform/swipe_detector.h"

namespace px {

bool SwipeDetector::handle(const TouchEvent& event) {
  switch (event.phase) {
    case TouchPhase::began:
      down_ = true;
      start_x_ = event.pos.x;
      return true;
    case TouchPhase::moved:
      return down_;
    case TouchPhase::ended:
    case TouchPhase::cancelled: {
      // The system taking the touch away counts as a lift where the finger was.
      if (!down_) return false;
      down_ = false;
      float d = event.pos.x - start_x_;
      if (d < -kThreshold && on_left) {
        auto left = on_left;
        left();
      } else if (d > kThreshold && on_right) {
        auto right = on_right;
        right();
      }
      return true;
    }
  }
  return false;
}

}  // namespace px
