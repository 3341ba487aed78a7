#pragma once
// SQLite connections handed out one request at a time: a connection is never used by
// two threads at once, and a returned one is kept, with the statements prepared on
// it, for the next request, so that a request pays neither for opening the file nor
// for compiling its SQL.

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace SQLite {
class Database;
class Statement;
}  // namespace SQLite

namespace pondrix::content {

struct PooledConnection;

// An SQLite URI that opens file read-only and unchanging.
std::string immutable_uri(const std::filesystem::path& file);

class SqliteConnectionPool {
 public:
  class Lease {
   public:
    Lease(SqliteConnectionPool& pool, std::unique_ptr<PooledConnection> connection);
    ~Lease();
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    SQLite::Database& db();
    // The statement for sql, prepared on first use and with its bindings cleared on
    // every later one. Valid until the lease ends, which resets it; one use at a time.
    SQLite::Statement& statement(const std::string& sql);

   private:
    SqliteConnectionPool& pool_;
    std::unique_ptr<PooledConnection> connection_;
  };

  // read_only: the file is only read, and is taken as unchanging (its folder cannot
  // be written, so no process can change it, and SQLite could not even keep its
  // shared-memory file beside it otherwise).
  SqliteConnectionPool(std::filesystem::path file, int busy_timeout_ms, bool read_only = false);
  ~SqliteConnectionPool();

  Lease acquire();

 private:
  std::unique_ptr<PooledConnection> open() const;
  void give_back(std::unique_ptr<PooledConnection> connection);

  std::filesystem::path file_;
  int busy_timeout_ms_;
  bool read_only_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<PooledConnection>> idle_;
};

}  // namespace pondrix::content
