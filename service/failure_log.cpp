/*
 * Limits repeated failure lines by remembering, for each kind, when a line was last written and
 * how many were held back since. One mutex guards that shared map; the text is put together and
 * logged after the lock is released.
 */
#include "service/failure_log.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace pondrix::content {
namespace {

constexpr auto kOneLineEvery = std::chrono::seconds(1);

using Clock = std::chrono::steady_clock;

struct KindSeen {
  Clock::time_point logged;
  uint64_t held_back = 0;  // failures of the kind since that line
};

struct FailureKinds {
  std::mutex mutex;
  // The transparent comparison lets find take the string_view, so a repeated failure builds no
  // std::string.
  std::map<std::string, KindSeen, std::less<>> kinds;
};

FailureKinds& failure_kinds() {
  static FailureKinds kinds;
  return kinds;
}

}  // namespace

void log_failure(LogLevel level, std::string_view kind, std::string_view detail) {
  uint64_t held_back = 0;
  {
    FailureKinds& state = failure_kinds();
    std::lock_guard lock(state.mutex);
    const Clock::time_point now = Clock::now();
    auto it = state.kinds.find(kind);
    if (it == state.kinds.end()) {
      it = state.kinds.emplace(std::string(kind), KindSeen{now}).first;
    } else if (now - it->second.logged < kOneLineEvery) {
      // Failures at 0, 0.3, 0.6 and 1.2 seconds: the first is written, two are counted here, and
      // the fourth reports 2 more.
      ++it->second.held_back;
      return;
    } else {
      held_back = it->second.held_back;
      it->second = {now, 0};
    }
  }
  std::string line(kind);
  line += ": ";
  line += detail;
  if (held_back > 0) {
    line += " (and " + std::to_string(held_back) + " more like it since the last such line)";
  }
  log_line(level, line);
}

}  // namespace pondrix::content
