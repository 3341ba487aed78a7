/*
 * Filters touch events one at a time. pass() follows one finger in down_ from touch-down to lift,
 * and lift() records a finished tap in last_tap_, against which continues_a_tap() judges the next
 * touch-down. A touch judged a second tap yields no events unless it travels farther than kReach;
 * then its stored touch-down is released ahead of the current event.
 */
#include "platform/double_tap_guard.h"

#include <cmath>

#include "platform/key_commands.h"

namespace px {

namespace {

bool within(Vec2 a, Vec2 b, float reach) {
  return std::hypot(a.x - b.x, a.y - b.y) <= reach;
}

}  // namespace

bool DoubleTapGuard::continues_a_tap(const TouchEvent& event, int64_t now_ms,
                                     int64_t screens) const {
  return last_tap_ && screens != last_tap_->screens && now_ms - last_tap_->lifted_ms <= kWindowMs &&
         within(event.pos, last_tap_->at, kReach);
}

std::vector<TouchEvent> DoubleTapGuard::pass(const TouchEvent& event, int64_t now_ms,
                                             int64_t screens) {
  if (event.id == kKeyTouchId) {
    forget_tap();
    return {event};
  }
  const bool followed = down_ && down_->began.id == event.id;
  switch (event.phase) {
    case TouchPhase::began: {
      if (down_ && !followed) return {event};  // another finger, which the screen ignores
      const bool second = continues_a_tap(event, now_ms, screens);
      // A second tap inherits the first one's screen count, so a third is still compared with the
      // screen where the gesture began: taps arriving at counts 4, 5 and 5 all carry 4, and the
      // third is held too.
      down_ = Down{event, second ? last_tap_->screens : screens, second};
      last_tap_.reset();
      if (second) return {};
      return {event};
    }
    case TouchPhase::moved:
      if (!followed || !down_->held) return {event};
      if (within(event.pos, down_->began.pos, kReach)) return {};
      down_->held = false;  // a drag after all
      return {down_->began, event};
    case TouchPhase::ended:
    case TouchPhase::cancelled:
      if (!followed) return {event};
      return lift(event, now_ms);
  }
  return {event};
}

std::vector<TouchEvent> DoubleTapGuard::lift(const TouchEvent& event, int64_t now_ms) {
  const Down down = *down_;
  down_.reset();
  const bool tap = event.phase == TouchPhase::ended && within(event.pos, down.began.pos, kReach);
  if (tap) last_tap_ = Tap{event.pos, now_ms, down.screens};
  if (!down.held) return {event};
  // A lift far from a held touch-down with no move between is a swipe all the same.
  if (event.phase == TouchPhase::ended && !tap) return {down.began, event};
  return {};
}

}  // namespace px
