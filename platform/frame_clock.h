#pragma once
// The frame clock: the time of the frame being run, in milliseconds from the start.
// The loop owns one and moves it once a frame, before anything runs; timers,
// transitions, scene scopes and the HTTP request log hold it by const reference, so
// every part of one frame sees the same time and none of them can move it.

#include <algorithm>
#include <cstdint>

namespace px {

class FrameClock {
 public:
  FrameClock() = default;
  explicit FrameClock(int64_t start_ms) : now_(start_ms) {}

  int64_t now_ms() const { return now_; }
  // Moves the clock on to `t`; an earlier time leaves it where it is, so time a
  // backend reports out of order never runs a timer twice.
  void advance_to(int64_t t) { now_ = std::max(now_, t); }

 private:
  int64_t now_ = 0;
};

}  // namespace px
