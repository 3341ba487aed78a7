/*
 * Keeps a count per client under one mutex, raised by enter() and lowered by leave().
 */
#include "service/http/forwarded_request_limit.h"

namespace pondrix::content {

bool ForwardedRequestLimit::enter(const std::string& client) {
  std::lock_guard lock(mutex_);
  size_t& count = in_progress_[client];
  if (count >= per_client_) return false;
  ++count;
  return true;
}

// Call it only after enter() returned true: a refused request took no place, so leaving would free
// another's.
void ForwardedRequestLimit::leave(const std::string& client) {
  std::lock_guard lock(mutex_);
  const auto found = in_progress_.find(client);
  if (found == in_progress_.end()) return;
  if (--found->second == 0) in_progress_.erase(found);
}

}  // namespace pondrix::content
