#include "platform/timers.h"

#include <algorithm>

namespace px {

TimerId Timers::after(int64_t ms, std::function<void()> fn) {
  TimerId id = next_id_++;
  entries_[id] = Entry{now() + std::max<int64_t>(ms, 0), 0, -1, std::move(fn)};
  return id;
}

TimerId Timers::every(int64_t period_ms, std::function<void()> fn) {
  // A period below 1 ms would fire without end within one frame.
  int64_t period = std::max<int64_t>(period_ms, 1);
  TimerId id = next_id_++;
  entries_[id] = Entry{now() + period, period, -1, std::move(fn)};
  return id;
}

void Timers::pause(TimerId id) {
  auto it = entries_.find(id);
  if (it == entries_.end() || it->second.left_when_paused >= 0) return;
  it->second.left_when_paused = std::max<int64_t>(it->second.due - now(), 0);
}

void Timers::resume(TimerId id) {
  auto it = entries_.find(id);
  if (it == entries_.end() || it->second.left_when_paused < 0) return;
  it->second.due = now() + it->second.left_when_paused;
  it->second.left_when_paused = -1;
}

void Timers::cancel(TimerId id) {
  entries_.erase(id);
}

void Timers::cancel_all() {
  // Closures may own things whose destructors touch the timers; let them go outside.
  auto old = std::move(entries_);
  entries_.clear();
}

bool Timers::pending(TimerId id) const {
  return entries_.count(id) > 0;
}

bool Timers::paused(TimerId id) const {
  auto it = entries_.find(id);
  return it != entries_.end() && it->second.left_when_paused >= 0;
}

int64_t Timers::remaining(TimerId id) const {
  auto it = entries_.find(id);
  if (it == entries_.end()) return -1;
  if (it->second.left_when_paused >= 0) return it->second.left_when_paused;
  return std::max<int64_t>(it->second.due - now(), 0);
}

void Timers::fire_due() {
  // Timers made by a callback wait for the next frame, so a callback that makes a
  // zero-delay timer cannot keep this loop going.
  const TimerId made_before = next_id_;
  for (;;) {
    auto next = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      const Entry& e = it->second;
      if (it->first >= made_before || e.left_when_paused >= 0 || e.due > now()) continue;
      if (next == entries_.end() || e.due < next->second.due) next = it;
    }
    if (next == entries_.end()) return;
    auto fn = next->second.fn;
    if (next->second.period > 0)
      next->second.due += next->second.period;
    else
      entries_.erase(next);
    if (fn) fn();
  }
}

}  // namespace px
