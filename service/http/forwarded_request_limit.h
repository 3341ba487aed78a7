#pragma once
// The per-address limit for clients behind a trusted proxy. Their connections are the
// proxy's, so the connection limit cannot tell them apart; instead each forwarded
// client may have this many requests in progress at once (from its head's arrival to
// the end of its reply), and one more is refused. Without it every client of the proxy
// would share the proxy's address and its allowance.

#include <cstddef>
#include <map>
#include <mutex>
#include <string>

namespace pondrix::content {

class ForwardedRequestLimit {
 public:
  explicit ForwardedRequestLimit(size_t per_client) : per_client_(per_client) {}

  // Takes a place for the client's request; false when it already has per_client.
  bool enter(const std::string& client);
  // Gives back a place enter() took.
  void leave(const std::string& client);

 private:
  const size_t per_client_;
  std::mutex mutex_;
  std::map<std::string, size_t> in_progress_;  // only clients with a request in progress
};

}  // namespace pondrix::content
