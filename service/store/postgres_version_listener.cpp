#include "service/store/postgres_version_listener.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <charconv>
#include <exception>
#include <vector>

#include "service/service_log.h"
#include "service/store/content_store.h"
#include "service/store/postgres_connection.h"

namespace pondrix::content {
namespace {

// The row is read again at least this often even when nothing is told: a store whose
// schema predates the trigger, or a notification lost with a connection that died
// unseen, is then out of date for at most this long.
constexpr int kRereadMs = 1000;
// Between attempts to reach a server that is down.
constexpr int kReconnectMs = 200;

// A notification's payload, the version as decimal text; nothing for any other text.
std::optional<uint64_t> version_of(const std::string& payload) {
  uint64_t version = 0;
  const char* end = payload.data() + payload.size();
  const auto [stop, error] = std::from_chars(payload.data(), end, version);
  if (payload.empty() || error != std::errc() || stop != end) return std::nullopt;
  return version;
}

uint64_t read_version(PgConnection& connection) {
  const PgResult result = connection.exec("SELECT version FROM store_version");
  return result.rows() == 1 ? static_cast<uint64_t>(result.number(0, 0)) : 0;
}

}  // namespace

PgVersionListener::PgVersionListener(std::string uri, int lock_timeout_ms)
    : uri_(std::move(uri)),
      lock_timeout_ms_(lock_timeout_ms),
      wake_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      thread_([this] { run(); }) {}

PgVersionListener::~PgVersionListener() {
  stopping_ = true;
  const uint64_t one = 1;
  if (write(wake_fd_, &one, sizeof one) < 0) {
    // The eventfd cannot be full with one write; the thread ends within a wait anyway.
  }
  thread_.join();
  close(wake_fd_);
}

std::optional<uint64_t> PgVersionListener::current() const {
  if (!listening_.load(std::memory_order_acquire)) return std::nullopt;
  if (moves_seen_.load(std::memory_order_acquire) != moves_here_.load(std::memory_order_acquire))
    return std::nullopt;
  return version_.load(std::memory_order_acquire);
}

void PgVersionListener::moved_here() {
  moves_here_.fetch_add(1, std::memory_order_acq_rel);
}

void PgVersionListener::run() {
  bool said_down = false;
  while (!stopping_) {
    try {
      listen_once();
    } catch (const std::exception& e) {
      listening_ = false;
      if (!said_down) log_line(std::string("store version listener: ") + e.what());
      said_down = true;
      wait_a_while(-1, kReconnectMs);
      continue;
    }
    said_down = false;
  }
  listening_ = false;
}

// LISTEN comes before the first read, so that no move after that read goes untold.
// A notification carries the version its commit moved to, so it is taken without a
// read; after a quiet second, or a move by this process (whose notification may still
// be on its way), the row is read. Returns when the listener stops; throws when the
// connection fails.
void PgVersionListener::listen_once() {
  PgConnection connection(uri_, lock_timeout_ms_, false);
  connection.exec(std::string("LISTEN ") + kVersionChannel);
  std::vector<std::string> told;
  bool read_row = true;
  while (!stopping_) {
    const uint64_t moves = moves_here_.load(std::memory_order_acquire);
    std::optional<uint64_t> version = told.empty() ? std::nullopt : version_of(told.back());
    if (read_row || moves != moves_seen_.load(std::memory_order_acquire) || !version)
      version = read_version(connection);
    version_.store(*version, std::memory_order_release);
    moves_seen_.store(moves, std::memory_order_release);
    listening_.store(true, std::memory_order_release);
    read_row = !wait_a_while(connection.socket(), kRereadMs);
    // The server's close or restart notice shows here, before any request trusts the
    // kept version again.
    told.clear();
    if (!connection.take_notifications(told)) {
      listening_ = false;
      throw StoreError("the connection to PostgreSQL closed");
    }
  }
}

// Until fd has something to read, the listener is stopped or timeout_ms pass.
// False when the time ran out.
bool PgVersionListener::wait_a_while(int fd, int timeout_ms) {
  pollfd fds[2] = {{wake_fd_, POLLIN, 0}, {fd, POLLIN, 0}};
  return poll(fds, fd >= 0 ? 2 : 1, timeout_ms) > 0;
}

}  // namespace pondrix::content
