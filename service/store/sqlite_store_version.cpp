#include "service/store/sqlite_store_version.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <optional>

#include "service/store/sqlite_connection_pool.h"

namespace pondrix::content {
namespace {

constexpr size_t kMaxIdle = 64;

}  // namespace

// A connection that never writes, so that its data version moves on every commit.
struct SqliteStoreVersion::Watcher {
  Watcher(const std::filesystem::path& file, int busy_timeout_ms, bool read_only)
      : db(open(file, busy_timeout_ms, read_only)), query(db, "PRAGMA data_version") {}

  // A read-only store's file cannot change (see SqliteConnectionPool), so its data
  // version never moves.
  static SQLite::Database open(const std::filesystem::path& file, int busy_timeout_ms,
                               bool read_only) {
    if (!read_only) return SQLite::Database(file, SQLite::OPEN_READWRITE, busy_timeout_ms);
    return SQLite::Database(immutable_uri(file), SQLite::OPEN_READONLY | SQLite::OPEN_URI,
                            busy_timeout_ms);
  }

  SQLite::Database db;
  SQLite::Statement query;
  std::optional<int64_t> seen;  // none before the first look: that counts as a change
};

SqliteStoreVersion::SqliteStoreVersion(std::filesystem::path file, int busy_timeout_ms,
                                       bool read_only)
    : file_(std::move(file)), busy_timeout_ms_(busy_timeout_ms), read_only_(read_only) {}

SqliteStoreVersion::~SqliteStoreVersion() = default;

// A commit that ended before this call is seen by this watcher now, or was seen by
// its previous look, which came after the commit: either way the shared number moved
// on after the commit, so it differs from what any call before the commit returned.
uint64_t SqliteStoreVersion::current() {
  std::unique_ptr<Watcher> watcher = take();
  watcher->query.reset();
  const bool stepped = watcher->query.executeStep();
  const int64_t data_version = stepped ? watcher->query.getColumn(0).getInt64() : 0;
  watcher->query.reset();  // ends the read transaction the look opened
  const bool changed = !stepped || watcher->seen != data_version;
  watcher->seen = data_version;
  give_back(std::move(watcher));
  if (changed) return generation_.fetch_add(1) + 1;
  return generation_.load();
}

std::unique_ptr<SqliteStoreVersion::Watcher> SqliteStoreVersion::take() {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      std::unique_ptr<Watcher> watcher = std::move(idle_.back());
      idle_.pop_back();
      return watcher;
    }
  }
  return std::make_unique<Watcher>(file_, busy_timeout_ms_, read_only_);
}

void SqliteStoreVersion::give_back(std::unique_ptr<Watcher> watcher) {
  std::lock_guard lock(mutex_);
  if (idle_.size() < kMaxIdle) idle_.push_back(std::move(watcher));
}

}  // namespace pondrix::content
