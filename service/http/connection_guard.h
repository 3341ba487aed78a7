#pragma once
// Keeps slow clients from holding the server. The library's own time-out only closes a
// connection that has been silent, and a client that sends one byte every few seconds
// is never silent long enough; once its connections fill the pool, the library stops
// accepting and everyone else waits in the kernel's queue. So every connection here
// has a deadline by which its whole request (head and body) must have arrived, and
// when the pool is full a newcomer takes the place of the oldest waiting connection of
// the address that holds the most, or is turned away at once. A trusted proxy's
// newcomer takes the place of the proxy's own oldest waiting one.
//
// Connections are known by an opaque key and their socket; the guard shuts a socket
// down (it never closes it: the library still owns it) and the library then ends the
// connection as if the client had gone.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace pondrix::content {

struct GuardLimits {
  size_t max_connections = 512;
  std::chrono::milliseconds request_deadline{30000};
  size_t max_per_address = 0;  // open connections of one capped address; 0: no cap
};

class ConnectionGuard {
 public:
  using Clock = std::chrono::steady_clock;

  explicit ConnectionGuard(GuardLimits limits);
  ~ConnectionGuard();  // stops the thread that closes overdue connections
  ConnectionGuard(const ConnectionGuard&) = delete;
  ConnectionGuard& operator=(const ConnectionGuard&) = delete;

  // A new connection from address: true to take it, maybe in another's place. An
  // uncapped address (a trusted proxy, whose connections carry many clients) is not
  // held to max_per_address, and in a full pool makes room among its own.
  bool admit(const std::string& address, bool capped = true);
  void started(const void* key, int socket, const std::string& address);
  // Its whole request has arrived: it is served, with no deadline, until finished().
  void request_received(const void* key);
  // Its reply is done: the deadline of the next request on it starts now.
  void finished(const void* key);
  void closed(const void* key);

 private:
  struct Connection {
    int socket = -1;
    std::string address;
    Clock::time_point since;
    bool waiting = true;  // for its request, as opposed to being served
    bool shut = false;
  };

  bool take_own_idle_place(const std::string& address, Clock::time_point now);
  void shut_down(Connection& connection);
  Connection* oldest_waiting_of(const std::string& address);
  size_t held_by(const std::string& address) const;
  void close_overdue();
  void watch();

  const GuardLimits limits_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::map<const void*, Connection> connections_;
  std::map<std::string, size_t> open_per_address_;  // not counting shut ones
  size_t open_ = 0;
  // Connections taken but not yet started: the request threads accept at the same
  // time. One that the library drops in between is forgotten after a second.
  struct Admitted {
    Clock::time_point at;
    std::string address;
  };
  std::deque<Admitted> admitted_;
  std::thread watcher_;
};

}  // namespace pondrix::content
