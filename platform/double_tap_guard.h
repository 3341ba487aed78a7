#pragma once
// Children tap twice where they mean once. When a tap is followed by a switch of screen
// (at once, or after the moment a row shows its touch), a second tap that lands within
// kWindowMs of the first one's lift and within kReach of it, with no other input in
// between, is the rest of that gesture: it was aimed at the screen the child saw, not at
// the one that slides in, and it is dropped from touch-down to lift (and so is a third).
// Such a touch is held back until it shows what it is: one that goes farther than kReach
// is a drag or a swipe and goes on from its touch-down. Every other touch, during a slide
// too, goes on to the screen shown as it comes; keys are deliberate presses, never dropped.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/touch.h"

namespace px {

class DoubleTapGuard {
 public:
  static constexpr int64_t kWindowMs = 500;
  static constexpr float kReach = 40.0f;

  // The events to deliver for `event`: none while its touch is held back or dropped, the
  // held touch-down and `event` once the touch turns out a drag, else `event` itself.
  // `screens` counts the switches of screen carried out or asked for so far.
  std::vector<TouchEvent> pass(const TouchEvent& event, int64_t now_ms, int64_t screens);
  // Input other than a finger came (a key): the next tap is a tap of its own.
  void forget_tap() { last_tap_.reset(); }

 private:
  struct Down {
    TouchEvent began;
    int64_t screens;  // under which the gesture began
    bool held;        // its touch-down is held back, as a double tap's second
  };
  struct Tap {
    Vec2 at;
    int64_t lifted_ms;
    int64_t screens;
  };
  bool continues_a_tap(const TouchEvent& event, int64_t now_ms, int64_t screens) const;
  std::vector<TouchEvent> lift(const TouchEvent& event, int64_t now_ms);

  std::optional<Down> down_;     // the finger followed, until it lifts
  std::optional<Tap> last_tap_;  // the latest touch, while it is a tap nothing followed yet
};

}  // namespace px
