#pragma once
// The store's version as a serve process needs it on every request, without a round
// trip to PostgreSQL each time. One connection of its own LISTENs on the channel that
// every move of the version row notifies with the new version (a trigger on the row
// sends it at commit), reads the row after a quiet second, and after every reconnect. While that
// connection is down, or this process has itself moved the version since the last read, there is no
// kept version and the caller reads the row itself, so a restart of the server never leaves a
// process with a stale cache.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>

namespace pondrix::content {

// The channel the version row's trigger notifies (see the PostgreSQL schema).
inline constexpr const char* kVersionChannel = "pondrix_store_version";

class PgVersionListener {
 public:
  PgVersionListener(std::string uri, int lock_timeout_ms);
  ~PgVersionListener();
  PgVersionListener(const PgVersionListener&) = delete;
  PgVersionListener& operator=(const PgVersionListener&) = delete;

  // The version as last read, if the listening connection is up and nothing is known
  // to have moved it since.
  std::optional<uint64_t> current() const;
  // This process committed a move of the version: until the listener reads the row
  // again, current() has nothing to give.
  void moved_here();

 private:
  void run();
  void listen_once();
  bool wait_a_while(int fd, int timeout_ms);

  const std::string uri_;
  const int lock_timeout_ms_;
  const int wake_fd_;  // an eventfd that ends the waiting when the listener stops
  std::atomic<bool> stopping_{false};
  std::atomic<bool> listening_{false};
  std::atomic<uint64_t> version_{0};
  std::atomic<uint64_t> moves_here_{0};  // moved_here() calls
  std::atomic<uint64_t> moves_seen_{0};  // of those, the ones before the last read
  std::thread thread_;
};

}  // namespace pondrix::content
