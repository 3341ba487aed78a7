#pragma once
// One libpq connection with the few calls the PostgreSQL store makes: a statement with
// bound text parameters, its result freed by its owner, and libpq's failures turned
// into the store's own (a lock not had in time is StoreBusy, a server gone or going
// StoreUnreachable, anything else StoreError). What the server says besides results
// goes to the service's log.

#include <libpq-fe.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pondrix::content {

class PgResult {
 public:
  explicit PgResult(PGresult* result) : result_(result, PQclear) {}

  int rows() const { return PQntuples(result_.get()); }
  std::string text(int row, int column) const;
  int64_t number(int row, int column) const;
  // Rows an INSERT, UPDATE or DELETE changed.
  int64_t changed() const;

 private:
  std::unique_ptr<PGresult, decltype(&PQclear)> result_;
};

class PgConnection {
 public:
  // Connects and sets the session up: commits wait for the disk, a lock is waited
  // for at most lock_timeout_ms. Throws StoreUnreachable when the server cannot be
  // reached.
  PgConnection(const std::string& uri, int lock_timeout_ms, bool read_only);
  ~PgConnection();
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  // Runs one statement; the parameters are sent apart from its text, never spliced in.
  PgResult exec(const std::string& sql, const std::vector<std::optional<std::string>>& params = {});
  // Several statements without parameters, as one text (schema migrations).
  void exec_script(const std::string& sql);

  // False once the server has gone away; such a connection is not pooled again.
  bool healthy() const;
  // Reads what the server sent meanwhile without waiting: false when it has closed
  // the connection (a restart or shutdown says so before it goes).
  bool still_open();
  // The socket to wait on for what the server sends unasked (notifications).
  int socket() const;
  // Reads what the server sent unasked and adds the payloads of its notifications to
  // payloads, oldest first: false when the connection has closed.
  bool take_notifications(std::vector<std::string>& payloads);
  // Healthy and inside no transaction: fit to be handed to the next request.
  bool reusable() const;
  // Statements the server has carried out on this connection so far.
  uint64_t statements_done() const { return statements_done_; }

 private:
  PGconn* conn_;
  uint64_t statements_done_ = 0;
};

// Runs body inside BEGIN … COMMIT, rolling back when it throws.
template <typename Body>
auto in_transaction(PgConnection& connection, Body&& body) {
  connection.exec("BEGIN");
  try {
    auto result = body();
    connection.exec("COMMIT");
    return result;
  } catch (...) {
    if (connection.healthy()) {
      try {
        connection.exec("ROLLBACK");
      } catch (...) {
      }
    }
    throw;
  }
}

}  // namespace pondrix::content
