#pragma once
// PostgreSQL connections kept open between requests: a request thread takes one for
// its statements and gives it back. A connection the server dropped is closed, not
// kept, so that a restarted server is reconnected to on the next request.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "service/store/postgres_connection.h"

namespace pondrix::content {

class PgConnectionPool {
 public:
  PgConnectionPool(std::string uri, int lock_timeout_ms, bool read_only);

  class Lease {
   public:
    Lease(PgConnectionPool& pool, std::unique_ptr<PgConnection> connection)
        : pool_(pool), connection_(std::move(connection)) {}
    ~Lease() { pool_.give_back(std::move(connection_)); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    PgConnection& operator*() { return *connection_; }
    PgConnection* operator->() { return connection_.get(); }

   private:
    PgConnectionPool& pool_;
    std::unique_ptr<PgConnection> connection_;
  };

  Lease acquire();

 private:
  void give_back(std::unique_ptr<PgConnection> connection);

  const std::string uri_;
  const int lock_timeout_ms_;
  const bool read_only_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<PgConnection>> idle_;
};

}  // namespace pondrix::content
