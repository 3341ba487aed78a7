#include "service/http/connection_guard.h"

#include <sys/socket.h>

#include <algorithm>

namespace pondrix::content {

ConnectionGuard::ConnectionGuard(GuardLimits limits) : limits_(limits) {
  watcher_ = std::thread([this] { watch(); });
}

ConnectionGuard::~ConnectionGuard() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  watcher_.join();
}

bool ConnectionGuard::admit(const std::string& address, bool capped) {
  std::lock_guard lock(mutex_);
  const Clock::time_point now = Clock::now();
  while (!admitted_.empty() && now - admitted_.front().at > std::chrono::seconds(1)) {
    admitted_.pop_front();
  }
  if (capped && limits_.max_per_address > 0 && held_by(address) >= limits_.max_per_address) {
    return false;
  }
  if (open_ + admitted_.size() < limits_.max_connections) {
    admitted_.push_back({now, address});
    return true;
  }
  if (!capped) return take_own_idle_place(address, now);
  const auto busiest = std::ranges::max_element(
      open_per_address_, [](const auto& a, const auto& b) { return a.second < b.second; });
  if (busiest == open_per_address_.end()) return false;
  const auto own = open_per_address_.find(address);
  const size_t held = own == open_per_address_.end() ? 0 : own->second;
  // Taking a place from an address that holds only one more than the newcomer's would
  // just swap them: the newcomer is turned away instead.
  if (busiest->second < held + 2) return false;
  Connection* victim = oldest_waiting_of(busiest->first);
  if (victim == nullptr) return false;
  shut_down(*victim);
  admitted_.push_back({now, address});
  return true;
}

// A proxy opens a connection when it has a request to send and none of its own idle
// ones at hand, which another of its workers may hold: its oldest idle one makes way.
// Turning it away instead would fail the request it brings, and the proxy would leave
// this process out for a while.
bool ConnectionGuard::take_own_idle_place(const std::string& address, Clock::time_point now) {
  Connection* idle = oldest_waiting_of(address);
  if (idle == nullptr) return false;  // all of them are being served
  shut_down(*idle);
  admitted_.push_back({now, address});
  return true;
}

// Its open connections and those taken but not yet started.
size_t ConnectionGuard::held_by(const std::string& address) const {
  const auto own = open_per_address_.find(address);
  size_t held = own == open_per_address_.end() ? 0 : own->second;
  for (const Admitted& admitted : admitted_) {
    if (admitted.address == address) ++held;
  }
  return held;
}

void ConnectionGuard::started(const void* key, int socket, const std::string& address) {
  std::lock_guard lock(mutex_);
  Connection& connection = connections_[key];
  connection = Connection{socket, address, Clock::now(), true, false};
  const auto taken = std::ranges::find(admitted_, address, &Admitted::address);
  if (taken != admitted_.end()) {
    admitted_.erase(taken);
  } else if (!admitted_.empty()) {
    admitted_.pop_front();
  }
  ++open_;
  ++open_per_address_[address];
}

void ConnectionGuard::request_received(const void* key) {
  std::lock_guard lock(mutex_);
  const auto found = connections_.find(key);
  if (found != connections_.end()) found->second.waiting = false;
}

void ConnectionGuard::finished(const void* key) {
  std::lock_guard lock(mutex_);
  const auto found = connections_.find(key);
  if (found == connections_.end()) return;
  found->second.waiting = true;
  found->second.since = Clock::now();
}

void ConnectionGuard::closed(const void* key) {
  std::lock_guard lock(mutex_);
  const auto found = connections_.find(key);
  if (found == connections_.end()) return;
  if (!found->second.shut) {
    --open_;
    const auto count = open_per_address_.find(found->second.address);
    if (--count->second == 0) open_per_address_.erase(count);
  }
  connections_.erase(found);
}

// Called with the lock held. The library is told of a closed connection before it
// closes the socket, and that takes the same lock, so the socket is still this one.
void ConnectionGuard::shut_down(Connection& connection) {
  ::shutdown(connection.socket, SHUT_RDWR);
  connection.shut = true;
  --open_;
  const auto count = open_per_address_.find(connection.address);
  if (--count->second == 0) open_per_address_.erase(count);
}

ConnectionGuard::Connection* ConnectionGuard::oldest_waiting_of(const std::string& address) {
  Connection* oldest = nullptr;
  for (auto& [key, connection] : connections_) {
    if (connection.address != address || !connection.waiting || connection.shut) continue;
    if (oldest == nullptr || connection.since < oldest->since) oldest = &connection;
  }
  return oldest;
}

void ConnectionGuard::close_overdue() {
  const Clock::time_point now = Clock::now();
  for (auto& [key, connection] : connections_) {
    if (connection.waiting && !connection.shut &&
        now - connection.since >= limits_.request_deadline) {
      shut_down(connection);
    }
  }
}

void ConnectionGuard::watch() {
  // A tenth of the deadline between looks: a connection is closed at most that late.
  const auto tick = std::clamp<std::chrono::milliseconds>(
      limits_.request_deadline / 10, std::chrono::milliseconds(10), std::chrono::milliseconds(250));
  std::unique_lock lock(mutex_);
  while (!wake_.wait_for(lock, tick, [this] { return stopping_; })) close_overdue();
}

}  // namespace pondrix::content
