#pragma once
// PostgreSQL connections kept open between requests: a request thread takes one for
// its statements and gives it back. A connection the server dropped is closed, not
// kept, so that a restarted server is reconnected to on the next request.
//
// A restart can leave a kept connection dead without a sign until a statement is sent
// on it: run() then drops every kept connection, all of them from before the restart,
// and runs its statements once more on a new one, so the request that met it is
// answered rather than failed.

#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "service/store/content_store.h"
#include "service/store/postgres_connection.h"

namespace pondrix::content {

class PgConnectionPool {
 public:
  PgConnectionPool(std::string uri, int lock_timeout_ms, bool read_only);

  class Lease {
   public:
    Lease(PgConnectionPool& pool, std::unique_ptr<PgConnection> connection, bool kept)
        : pool_(pool), connection_(std::move(connection)), kept_(kept) {}
    ~Lease() { pool_.give_back(std::move(connection_)); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    PgConnection& operator*() { return *connection_; }
    PgConnection* operator->() { return connection_.get(); }
    // Taken from the kept connections, not made for this lease.
    bool kept() const { return kept_; }

   private:
    PgConnectionPool& pool_;
    std::unique_ptr<PgConnection> connection_;
    bool kept_;
  };

  Lease acquire();

  // body(PgConnection&) on a connection of the pool; once more on a new connection
  // when a kept one turns out dead at body's first statement. The server carried out
  // nothing of the first try then, so nothing is done twice (but for a statement the
  // server committed in the instant it died, before its answer was sent).
  template <typename Body>
  auto run(Body&& body) -> std::invoke_result_t<Body&, PgConnection&>;

 private:
  void give_back(std::unique_ptr<PgConnection> connection);
  Lease fresh();
  void drop_kept();

  const std::string uri_;
  const int lock_timeout_ms_;
  const bool read_only_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<PgConnection>> idle_;
};

template <typename Body>
auto PgConnectionPool::run(Body&& body) -> std::invoke_result_t<Body&, PgConnection&> {
  {
    Lease lease = acquire();
    if (!lease.kept()) return body(*lease);
    const uint64_t done_before = lease->statements_done();
    try {
      return body(*lease);
    } catch (const StoreUnreachable&) {
      if (lease->statements_done() != done_before) throw;
    }
  }
  drop_kept();
  Lease lease = fresh();
  return body(*lease);
}

}  // namespace pondrix::content
