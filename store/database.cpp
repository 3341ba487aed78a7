#include "store/database.h"

#include <sqlite3.h>

#include <iostream>
#include <string>
#include <system_error>

#include <SQLiteCpp/Exception.h>

#include "store/schema.h"

namespace pondrix {
namespace fs = std::filesystem;

namespace {

constexpr int kMaxKeptAside = 1000;

struct Opened {
  std::optional<SQLite::Database> db;
  int error = SQLITE_OK;
};

Opened try_open(const fs::path& path, int flags) {
  try {
    SQLite::Database db(path, flags);
    // Opening is lazy; reading the schema page is what tells a database from junk.
    db.execAndGet("SELECT count(*) FROM sqlite_master");
    return {std::move(db), SQLITE_OK};
  } catch (const SQLite::Exception& e) {
    std::clog << "store: cannot open " << path.filename() << ": " << e.what() << '\n';
    return {std::nullopt, e.getErrorCode() & 0xff};
  }
}

// Only a file that is not a database at all is kept aside: a busy or failing disk
// is no reason to start afresh.
bool is_unusable(int error) {
  return error == SQLITE_NOTADB || error == SQLITE_CORRUPT || error == SQLITE_CANTOPEN;
}

bool keep_aside(const fs::path& path) {
  for (int n = 1; n <= kMaxKeptAside; ++n) {
    fs::path target = path;
    target += ".broken-" + std::to_string(n);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(target, ec))) continue;
    fs::rename(path, target, ec);
    if (ec) {
      std::clog << "store: cannot keep aside " << path.filename() << ": " << ec.message() << '\n';
      return false;
    }
    std::clog << "store: kept unreadable database aside as " << target.filename() << '\n';
    return true;
  }
  return false;
}

}  // namespace

fs::path database_path(const px::Files& files) {
  return files.path(px::Root::documents, kDatabaseFileName);
}

std::optional<SQLite::Database> open_database(const px::Files& files) {
  const fs::path path = database_path(files);
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  Opened existing = try_open(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  if (existing.db) return std::move(existing.db);
  if (!is_unusable(existing.error)) return std::nullopt;
  // A file that still opens for reading is never taken for junk.
  if (Opened read_only = try_open(path, SQLite::OPEN_READONLY); read_only.db) {
    return std::move(read_only.db);
  }
  if (!fs::exists(fs::symlink_status(path, ec)) || !keep_aside(path)) return std::nullopt;
  Opened fresh = try_open(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  // Any operation may be the one that meets the bad file: give the fresh one its tables.
  if (fresh.db) create_tables(*fresh.db);
  return std::move(fresh.db);
}

}  // namespace pondrix
