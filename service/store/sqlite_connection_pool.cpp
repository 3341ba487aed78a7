#include "service/store/sqlite_connection_pool.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <map>

#include "service/store/sqlite_errors.h"

namespace pondrix::content {
namespace {

// More idle connections than this are closed: the thread pool never needs more.
constexpr size_t kMaxIdle = 64;

}  // namespace

std::string immutable_uri(const std::filesystem::path& file) {
  // '?', '#' and '%' would end or escape the path part of the URI.
  std::string uri = "file:";
  for (char c : std::filesystem::absolute(file).string()) {
    if (c == '?' || c == '#' || c == '%') {
      static constexpr char kHex[] = "0123456789ABCDEF";
      const auto byte = static_cast<unsigned char>(c);
      uri += '%';
      uri += kHex[byte >> 4];
      uri += kHex[byte & 0xF];
    } else {
      uri += c;
    }
  }
  return uri + "?immutable=1";
}

struct PooledConnection {
  explicit PooledConnection(SQLite::Database database) : db(std::move(database)) {}

  SQLite::Database db;
  std::map<std::string, std::unique_ptr<SQLite::Statement>> statements;  // by SQL text
};

SqliteConnectionPool::Lease::Lease(SqliteConnectionPool& pool,
                                   std::unique_ptr<PooledConnection> connection)
    : pool_(pool), connection_(std::move(connection)) {}

SqliteConnectionPool::Lease::~Lease() {
  pool_.give_back(std::move(connection_));
}

SQLite::Database& SqliteConnectionPool::Lease::db() {
  return connection_->db;
}

SQLite::Statement& SqliteConnectionPool::Lease::statement(const std::string& sql) {
  const auto found = connection_->statements.find(sql);
  if (found != connection_->statements.end()) {
    found->second->tryReset();
    found->second->clearBindings();
    return *found->second;
  }
  // Prepared before it is kept: SQL that fails to compile (a damaged or altered
  // file) leaves no entry behind for the next request to trip over.
  auto prepared = std::make_unique<SQLite::Statement>(connection_->db, sql);
  return *connection_->statements.emplace(sql, std::move(prepared)).first->second;
}

SqliteConnectionPool::SqliteConnectionPool(std::filesystem::path file, int busy_timeout_ms,
                                           bool read_only)
    : file_(std::move(file)), busy_timeout_ms_(busy_timeout_ms), read_only_(read_only) {}

SqliteConnectionPool::~SqliteConnectionPool() = default;

SqliteConnectionPool::Lease SqliteConnectionPool::acquire() {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      std::unique_ptr<PooledConnection> connection = std::move(idle_.back());
      idle_.pop_back();
      return Lease(*this, std::move(connection));
    }
  }
  return Lease(*this, open());
}

std::unique_ptr<PooledConnection> SqliteConnectionPool::open() const {
  try {
    if (read_only_) {
      SQLite::Database db(immutable_uri(file_), SQLite::OPEN_READONLY | SQLite::OPEN_URI,
                          busy_timeout_ms_);
      return std::make_unique<PooledConnection>(std::move(db));
    }
    SQLite::Database db(file_, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, busy_timeout_ms_);
    // Every counter change is on disk before its reply goes out.
    db.exec("PRAGMA synchronous=FULL");
    return std::make_unique<PooledConnection>(std::move(db));
  } catch (const SQLite::Exception& e) {
    throw_store_failure(e);
  }
}

void SqliteConnectionPool::give_back(std::unique_ptr<PooledConnection> connection) {
  if (!connection) return;
  // A statement left half-stepped would keep a read transaction open while the
  // connection waits, holding back the write-ahead log and the next transaction.
  for (auto& [sql, statement] : connection->statements) {
    if (statement) statement->tryReset();
  }
  std::lock_guard lock(mutex_);
  if (idle_.size() < kMaxIdle) idle_.push_back(std::move(connection));
}

}  // namespace pondrix::content
