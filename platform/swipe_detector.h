#pragma once
// The swipe rule every screen shares: keep the touch from touch-down; on lift or
// cancel, d = lift x - down x; d < -40 is a left swipe (forward), d > 40 a right swipe
// (back), anything in between nothing.

#include <functional>

#include "platform/touch.h"

namespace px {

class SwipeDetector {
 public:
  static constexpr float kThreshold = 40.0f;

  std::function<void()> on_left;   // d < -40
  std::function<void()> on_right;  // d > 40

  // Feed every touch phase; returns true (claims the touch) on began.
  bool handle(const TouchEvent& event);

 private:
  bool down_ = false;
  float start_x_ = 0;
};

}  // namespace px
