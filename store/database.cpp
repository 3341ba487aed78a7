#include "store/database.h"

#include <sqlite3.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <system_error>

#include <SQLiteCpp/Exception.h>

#include "store/schema.h"

namespace pondrix {
namespace fs = std::filesystem;

namespace {

constexpr int kMaxKeptAside = 1000;
// The background work and the main thread each have connections of their own; one
// that finds the other writing waits this long before its statement fails.
constexpr int kBusyTimeoutMs = 5000;

struct Opened {
  std::optional<SQLite::Database> db;
  int error = SQLITE_OK;
};

Opened try_open(const std::string& name, int flags) {
  try {
    SQLite::Database db(name, flags | SQLite::OPEN_URI, kBusyTimeoutMs);
    // Opening is lazy; reading the schema page is what tells a database from junk.
    db.execAndGet("SELECT count(*) FROM sqlite_master");
    return {std::move(db), SQLITE_OK};
  } catch (const SQLite::Exception& e) {
    std::clog << "store: cannot open " << fs::path(name).filename() << ": " << e.what() << '\n';
    return {std::nullopt, e.getErrorCode() & 0xff};
  }
}

// The files SQLite keeps beside the database: a bad one of them (a folder where the
// journal belongs) fails every open as surely as a bad database, and a journal left
// beside a fresh database would be played back into it.
constexpr const char* kCompanions[] = {"", "-journal", "-wal", "-shm"};

fs::path with_suffix(fs::path path, const std::string& suffix) {
  path += suffix;
  return path;
}

bool is_there(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// The database as a URI, for the query parameters of a read-only open.
std::string uri_of(const fs::path& path, const char* query = "") {
  std::string uri = "file:";
  for (const char c : path.string()) {
    if (c == '%' || c == '?' || c == '#') {
      static constexpr char kHex[] = "0123456789ABCDEF";
      uri += '%';
      uri += kHex[(c >> 4) & 0xf];
      uri += kHex[c & 0xf];
    } else {
      uri += c;
    }
  }
  return uri + query;
}

// A file the app can read but not change: it opens read-only. Reading a database in
// WAL mode takes the shared-memory file beside it, which a folder that cannot be
// written does not let SQLite make, and which a read-only reader would leave behind.
// With no log beside the file there is nothing in it but the file itself: it opens as
// immutable, with no companion file made. A log left there (a write cut off before the
// file became read-only) holds committed rows, so it is read through as usual.
Opened open_read_only(const fs::path& path) {
  std::error_code ec;
  const auto log_size = fs::file_size(with_suffix(path, "-wal"), ec);
  if (ec || log_size == 0) return try_open(uri_of(path, "?immutable=1"), SQLite::OPEN_READONLY);
  return try_open(uri_of(path), SQLite::OPEN_READONLY);
}

bool can_write(const fs::path& path) {
  return ::access(path.c_str(), W_OK) == 0 && ::access(path.parent_path().c_str(), W_OK) == 0;
}

// Within a run only a file that is not a database at all is kept aside: a busy or
// failing disk is no reason to start afresh. At start-up every failure but a busy or
// locked file or a lack of memory is, or the app could never start on this folder.
bool is_unusable(int error, DatabaseRecovery recovery) {
  if (recovery == DatabaseRecovery::any_failure)
    return error != SQLITE_BUSY && error != SQLITE_LOCKED && error != SQLITE_NOMEM &&
           error != SQLITE_INTERRUPT;
  return error == SQLITE_NOTADB || error == SQLITE_CORRUPT || error == SQLITE_CANTOPEN;
}

// The first number N free for the database and every companion as "<name>.broken-N".
std::optional<int> free_broken_number(const fs::path& path) {
  for (int n = 1; n <= kMaxKeptAside; ++n) {
    const std::string broken = ".broken-" + std::to_string(n);
    bool taken = false;
    for (const char* companion : kCompanions)
      taken = taken || is_there(with_suffix(path, broken + companion));
    if (!taken) return n;
  }
  return std::nullopt;
}

// Moves the database and its companions, those that are there, aside under one number.
bool keep_aside(const fs::path& path) {
  const auto n = free_broken_number(path);
  if (!n) return false;
  bool moved = false;
  for (const char* companion : kCompanions) {
    const fs::path from = with_suffix(path, companion);
    if (!is_there(from)) continue;
    const fs::path target = with_suffix(path, ".broken-" + std::to_string(*n) + companion);
    std::error_code ec;
    fs::rename(from, target, ec);
    if (ec) {
      std::clog << "store: cannot keep aside " << from.filename() << ": " << ec.message() << '\n';
      return false;
    }
    std::clog << "store: kept unreadable " << from.filename() << " aside as " << target.filename()
              << '\n';
    moved = true;
  }
  return moved;
}

// A journal or other companion that is not a plain file (a folder of that name, say)
// holds nothing SQLite could play back, yet fails every open: it alone goes aside.
void keep_aside_odd_companions(const fs::path& path) {
  for (const char* companion : kCompanions) {
    const fs::path file = with_suffix(path, companion);
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(file, ec);
    if (*companion == '\0' || !fs::exists(status) || fs::is_regular_file(status)) continue;
    const auto n = free_broken_number(path);
    if (!n) return;
    const fs::path target = with_suffix(path, ".broken-" + std::to_string(*n) + companion);
    fs::rename(file, target, ec);
    std::clog << "store: kept " << file.filename() << " aside as " << target.filename() << '\n';
  }
}

}  // namespace

fs::path database_path(const px::Files& files) {
  return files.path(px::Root::documents, kDatabaseFileName);
}

std::optional<SQLite::Database> open_database(const px::Files& files, DatabaseRecovery recovery) {
  const fs::path path = database_path(files);
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (recovery == DatabaseRecovery::any_failure) keep_aside_odd_companions(path);
  if (is_there(path) && !can_write(path)) {
    if (Opened read_only = open_read_only(path); read_only.db) return std::move(read_only.db);
  }
  Opened existing = try_open(uri_of(path), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  if (existing.db) return std::move(existing.db);
  if (!is_unusable(existing.error, recovery)) return std::nullopt;
  // A file that still opens for reading is never taken for junk.
  if (Opened read_only = open_read_only(path); read_only.db) return std::move(read_only.db);
  if (!keep_aside(path)) return std::nullopt;
  Opened fresh = try_open(uri_of(path), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  // Any operation may be the one that meets the bad file: give the fresh one its tables.
  if (fresh.db) {
    use_write_ahead_log(*fresh.db);
    create_tables(*fresh.db);
  }
  return std::move(fresh.db);
}

void use_write_ahead_log(SQLite::Database& db) {
#if !defined(__EMSCRIPTEN__)
  if (sqlite3_db_readonly(db.getHandle(), "main") != 0) return;
  try {
    const std::string mode = db.execAndGet("PRAGMA journal_mode=WAL").getString();
    if (mode != "wal") std::clog << "store: the database keeps its " << mode << " journal\n";
  } catch (const SQLite::Exception& e) {
    std::clog << "store: cannot use a write-ahead log: " << e.what() << '\n';
  }
#else
  (void)db;
#endif
}

}  // namespace pondrix
