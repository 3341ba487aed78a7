#include "service/store/postgres_connection.h"

#include <charconv>
#include <cstring>

#include "service/failure_log.h"
#include "service/store/content_store.h"

namespace pondrix::content {
namespace {

// SQLSTATEs that mean "another writer held what this one needed": lock_not_available,
// serialization_failure, deadlock_detected. The caller may try again later.
bool is_busy(const char* sqlstate) {
  if (sqlstate == nullptr) return false;
  return std::strcmp(sqlstate, "55P03") == 0 || std::strcmp(sqlstate, "40001") == 0 ||
         std::strcmp(sqlstate, "40P01") == 0;
}

std::string message_of(PGconn* conn) {
  std::string text = PQerrorMessage(conn);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// The server is gone or going: the connection is lost, or the server said it is
// shutting down, restarting or not taking connections (SQLSTATE classes 08, 57P).
bool is_unreachable(PGconn* conn, const char* sqlstate) {
  if (PQstatus(conn) != CONNECTION_OK) return true;
  if (sqlstate == nullptr) return false;
  return std::strncmp(sqlstate, "08", 2) == 0 || std::strncmp(sqlstate, "57P", 3) == 0;
}

[[noreturn]] void throw_failure(PGconn* conn, PGresult* result) {
  const char* sqlstate = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  const std::string why = "PostgreSQL: " + message_of(conn);
  const bool busy = is_busy(sqlstate);
  const bool unreachable = is_unreachable(conn, sqlstate);
  PQclear(result);
  if (busy) throw StoreBusy(why);
  if (unreachable) throw StoreUnreachable(why);
  throw StoreError(why);
}

// What the server tells a session besides results (a WARNING, or the notice that it
// is shutting down, which comes on an idle connection), as a line of the service's
// log rather than libpq's own bare line on standard error.
void log_notice(void*, const PGresult* notice) {
  const char* severity = PQresultErrorField(notice, PG_DIAG_SEVERITY_NONLOCALIZED);
  const char* primary = PQresultErrorField(notice, PG_DIAG_MESSAGE_PRIMARY);
  const bool serious =
      severity != nullptr &&
      (std::strcmp(severity, "WARNING") == 0 || std::strcmp(severity, "ERROR") == 0 ||
       std::strcmp(severity, "FATAL") == 0 || std::strcmp(severity, "PANIC") == 0);
  std::string text = primary != nullptr ? primary : PQresultErrorMessage(notice);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  log_failure(serious ? LogLevel::warning : LogLevel::info, "PostgreSQL says", text);
}

// On success the caller still owns the result; on failure it is already freed.
void check(PGconn* conn, PGresult* result) {
  const ExecStatusType status = result != nullptr ? PQresultStatus(result) : PGRES_FATAL_ERROR;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) throw_failure(conn, result);
}

}  // namespace

// An SQL NULL reads as an empty string here.
std::string PgResult::text(int row, int column) const {
  return std::string(PQgetvalue(result_.get(), row, column),
                     static_cast<size_t>(PQgetlength(result_.get(), row, column)));
}

int64_t PgResult::number(int row, int column) const {
  const char* value = PQgetvalue(result_.get(), row, column);
  const char* end = value + PQgetlength(result_.get(), row, column);
  int64_t number = 0;
  const auto [stop, error] = std::from_chars(value, end, number);
  // The whole cell must be digits: "12.5" stops at the dot and throws, as does an SQL NULL, whose
  // text is empty.
  if (error != std::errc() || stop != end) throw StoreError("PostgreSQL gave a number as text");
  return number;
}

int64_t PgResult::changed() const {
  const char* tuples = PQcmdTuples(result_.get());
  int64_t count = 0;
  // A command that reports no row count gives an empty string, which leaves count at 0.
  std::from_chars(tuples, tuples + std::strlen(tuples), count);
  return count;
}

PgConnection::PgConnection(const std::string& uri, int lock_timeout_ms, bool read_only)
    : conn_(PQconnectdb(uri.c_str())) {
  if (conn_ == nullptr || PQstatus(conn_) != CONNECTION_OK) {
    const std::string why = conn_ != nullptr ? message_of(conn_) : "out of memory";
    PQfinish(conn_);
    throw StoreUnreachable("cannot connect to PostgreSQL: " + why);
  }
  PQsetNoticeReceiver(conn_, log_notice, nullptr);
  try {
    // A like is answered only once it is on disk, whatever the server's default says.
    exec("SET synchronous_commit = on");
    exec("SET client_min_messages = warning");
    exec("SET lock_timeout = " + std::to_string(lock_timeout_ms));
    if (read_only) exec("SET default_transaction_read_only = on");
  } catch (...) {
    PQfinish(conn_);  // the destructor of an object never made does not run
    throw;
  }
}

PgConnection::~PgConnection() {
  PQfinish(conn_);
}

PgResult PgConnection::exec(const std::string& sql,
                            const std::vector<std::optional<std::string>>& params) {
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const auto& param : params) {
    // libpq takes text parameters as C strings: one holding a NUL would be cut short
    // and stored so, silently. The checks before the store let none through; this
    // keeps it so for any caller.
    if (param && param->find('\0') != std::string::npos) {
      throw StoreError("a value for PostgreSQL holds a NUL character");
    }
    values.push_back(param ? param->c_str() : nullptr);
  }
  PGresult* result = PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr,
                                  values.data(), nullptr, nullptr, 0);
  check(conn_, result);
  ++statements_done_;
  return PgResult(result);
}

void PgConnection::exec_script(const std::string& sql) {
  PGresult* result = PQexec(conn_, sql.c_str());
  check(conn_, result);
  ++statements_done_;
  PQclear(result);
}

bool PgConnection::healthy() const {
  return PQstatus(conn_) == CONNECTION_OK;
}

}  // namespace pondrix::content

namespace pondrix::content {

// PQstatus alone only repeats what libpq last noticed, so pending input is read first.
bool PgConnection::still_open() {
  return PQconsumeInput(conn_) == 1 && healthy();
}

bool PgConnection::reusable() const {
  return healthy() && PQtransactionStatus(conn_) == PQTRANS_IDLE;
}

int PgConnection::socket() const {
  return PQsocket(conn_);
}

// PQnotifies reads nothing from the socket itself; still_open must fetch the input first.
bool PgConnection::take_notifications(std::vector<std::string>& payloads) {
  if (!still_open()) return false;
  while (PGnotify* notify = PQnotifies(conn_)) {
    payloads.emplace_back(notify->extra);
    PQfreemem(notify);
  }
  return true;
}

}  // namespace pondrix::content
