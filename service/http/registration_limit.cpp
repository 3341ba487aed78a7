/*
 * Counts registrations per address in fixed windows, each starting with the request that opens it,
 * under one mutex. Ended windows of other addresses are dropped only when the table is full.
 */
#include "service/http/registration_limit.h"

namespace pondrix::content {

RegistrationLimit::RegistrationLimit(RegistrationLimitConfig config) : config_(config) {}

bool RegistrationLimit::admit(const std::string& address, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  auto found = windows_.find(address);
  // With a window of 60 seconds, a request exactly 60 seconds after the start already opens a new
  // one.
  if (found != windows_.end() && now - found->second.start >= config_.window) {
    found->second = Window{now, 0};
  }
  if (found == windows_.end()) {
    if (windows_.size() >= config_.max_addresses) drop_ended(now);
    if (windows_.size() >= config_.max_addresses) return false;
    found = windows_.emplace(address, Window{now, 0}).first;
  }
  if (found->second.used >= config_.per_window) return false;
  ++found->second.used;
  return true;
}

// The caller must hold mutex_; it is not taken here.
void RegistrationLimit::drop_ended(Clock::time_point now) {
  std::erase_if(windows_,
                [&](const auto& entry) { return now - entry.second.start >= config_.window; });
}

}  // namespace pondrix::content
