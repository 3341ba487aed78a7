#pragma once
// One-shot and repeating timers on the frame clock. A timer fires on the first frame
// at or after its due time; a paused timer keeps its remaining time.

#include <cstdint>
#include <functional>
#include <map>

#include "platform/frame_clock.h"

namespace px {

using TimerId = uint64_t;

class Timers {
 public:
  explicit Timers(const FrameClock& clock) : clock_(clock) {}
  ~Timers() { cancel_all(); }
  Timers(const Timers&) = delete;
  Timers& operator=(const Timers&) = delete;

  TimerId after(int64_t ms, std::function<void()> fn);         // once
  TimerId every(int64_t period_ms, std::function<void()> fn);  // repeating without end
  void pause(TimerId id);
  void resume(TimerId id);
  void cancel(TimerId id);
  void cancel_all();
  bool pending(TimerId id) const;
  bool paused(TimerId id) const;
  // Time left until the next firing; -1 for an unknown timer.
  int64_t remaining(TimerId id) const;

  // Fires every due timer, in due order; called once a frame by the loop.
  void fire_due();

 private:
  struct Entry {
    int64_t due = 0;
    int64_t period = 0;             // 0 = once
    int64_t left_when_paused = -1;  // >= 0 while paused
    std::function<void()> fn;
  };
  int64_t now() const { return clock_.now_ms(); }

  const FrameClock& clock_;
  TimerId next_id_ = 1;
  std::map<TimerId, Entry> entries_;
};

}  // namespace px
