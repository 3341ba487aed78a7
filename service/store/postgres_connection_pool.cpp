#include "service/store/postgres_connection_pool.h"

namespace pondrix::content {
namespace {

// More idle connections than request threads are never needed; the rest are closed.
constexpr size_t kMaxIdle = 32;

}  // namespace

PgConnectionPool::PgConnectionPool(std::string uri, int lock_timeout_ms, bool read_only)
    : uri_(std::move(uri)), lock_timeout_ms_(lock_timeout_ms), read_only_(read_only) {}

PgConnectionPool::Lease PgConnectionPool::acquire() {
  {
    std::lock_guard lock(mutex_);
    while (!idle_.empty()) {
      std::unique_ptr<PgConnection> connection = std::move(idle_.back());
      idle_.pop_back();
      // One the server is known to have closed is dropped here.
      if (connection->still_open()) return Lease(*this, std::move(connection), true);
    }
  }
  return fresh();
}

PgConnectionPool::Lease PgConnectionPool::fresh() {
  return Lease(*this, std::make_unique<PgConnection>(uri_, lock_timeout_ms_, read_only_), false);
}

void PgConnectionPool::drop_kept() {
  std::vector<std::unique_ptr<PgConnection>> dropped;
  {
    std::lock_guard lock(mutex_);
    dropped.swap(idle_);
  }
}

void PgConnectionPool::give_back(std::unique_ptr<PgConnection> connection) {
  if (!connection || !connection->reusable()) return;
  std::lock_guard lock(mutex_);
  if (idle_.size() < kMaxIdle) idle_.push_back(std::move(connection));
}

}  // namespace pondrix::content
