#include "service/store/store_schema.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

#include <string>

#include "service/service_log.h"
#include "service/store/content_store.h"

namespace pondrix::content {
namespace {

constexpr int kSchemaVersion = 5;

// The counters live in a table of their own: SQLite rewrites a whole row on every
// update, and a catalogue row carries its picture, hundreds of kilobytes, so a like
// kept beside it would put the picture into the write-ahead log again each time.
constexpr const char* kCreateTables = R"sql(
CREATE TABLE IF NOT EXISTS package (
  id        INTEGER PRIMARY KEY,
  name      TEXT NOT NULL UNIQUE,
  img       TEXT NOT NULL,
  active    INTEGER NOT NULL DEFAULT 1 CHECK (active IN (0, 1)),
  questions INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS package_count (
  package_id INTEGER PRIMARY KEY REFERENCES package (id),
  likes      INTEGER NOT NULL DEFAULT 0,
  downloads  INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS open_question (
  id       INTEGER PRIMARY KEY AUTOINCREMENT,
  question TEXT NOT NULL,
  status   TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS device_registration (
  hwid        TEXT PRIMARY KEY,
  application TEXT NOT NULL,
  push_token  TEXT NOT NULL,
  language    TEXT NOT NULL,
  timezone    INTEGER NOT NULL,
  device_type INTEGER NOT NULL,
  updated_at  INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS store_version (
  id      INTEGER PRIMARY KEY CHECK (id = 1),
  version INTEGER NOT NULL
);
INSERT OR IGNORE INTO store_version (id, version) VALUES (1, 1);
)sql";

// The store's version (see ContentStore::version) is one row, moved on by every write
// that a read can see; the third version of the file added it.
// The fourth version marks unpublished packages (see ContentStore::unpublish), whose
// rows stay for the archives already installed; the tables above are the third's.
constexpr const char* kAddUnpublished =
    "ALTER TABLE package ADD COLUMN unpublished INTEGER NOT NULL DEFAULT 0 "
    "CHECK (unpublished IN (0, 1))";
// The fifth gives each package its version (see NewPackage::version); a package
// published before has version 0.
constexpr const char* kAddVersion =
    "ALTER TABLE package ADD COLUMN version INTEGER NOT NULL DEFAULT 0";
// A first-version file kept the counters in the catalogue rows: they move over.
constexpr const char* kMoveCountersOut = R"sql(
INSERT INTO package_count (package_id, likes, downloads) SELECT id, likes, downloads FROM package;
ALTER TABLE package DROP COLUMN likes;
ALTER TABLE package DROP COLUMN downloads;
)sql";

struct TableColumns {
  const char* table;
  const char* columns;
};

// Every column a request reads or writes, table by table.
constexpr TableColumns kExpected[] = {
    {"package", "id, name, img, active, questions, unpublished, version"},
    {"package_count", "package_id, likes, downloads"},
    {"open_question", "id, question, status"},
    {"device_registration",
     "hwid, application, push_token, language, timezone, device_type, updated_at"},
    {"store_version", "id, version"},
};

bool table_exists(SQLite::Database& db, const char* table) {
  SQLite::Statement query(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
  query.bind(1, table);
  return query.executeStep();
}

// The version number alone does not prove the tables are there: a file damaged or
// altered by hand would otherwise fail on its first request instead of at start.
void check_tables(SQLite::Database& db) {
  for (const TableColumns& expected : kExpected) {
    if (!table_exists(db, expected.table)) {
      throw StoreError(std::string("the database has no table \"") + expected.table +
                       "\" (damaged, or not a content database)");
    }
    try {
      SQLite::Statement probe(
          db, std::string("SELECT ") + expected.columns + " FROM " + expected.table + " LIMIT 0");
    } catch (const SQLite::Exception& e) {
      throw StoreError(std::string("the database's table \"") + expected.table +
                       "\" lacks a column (" + e.what() + ")");
    }
  }
}

void refuse_newer(int version) {
  if (version > kSchemaVersion) {
    throw StoreError("the database has schema version " + std::to_string(version) +
                     ", newer than this program's " + std::to_string(kSchemaVersion) +
                     ": use the program that wrote it");
  }
}

void create_or_upgrade(SQLite::Database& db) {
  // WAL lets the readers of the catalogue go on while a like is being written.
  db.exec("PRAGMA journal_mode=WAL");
  SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
  // Read again under the write lock: another process may have upgraded the file.
  const int version = db.execAndGet("PRAGMA user_version").getInt();
  refuse_newer(version);
  if (version == kSchemaVersion) return;
  db.exec(kCreateTables);
  if (version == 1) db.exec(kMoveCountersOut);
  if (version < 4) db.exec(kAddUnpublished);
  db.exec(kAddVersion);
  db.exec("PRAGMA user_version=" + std::to_string(kSchemaVersion));
  transaction.commit();
  if (version > 0) {
    log_line(LogLevel::info, "SQLite store " + db.getFilename() + " upgraded from schema " +
                                 std::to_string(version) + " to " + std::to_string(kSchemaVersion));
  }
}

}  // namespace

int sqlite_schema_version() {
  return kSchemaVersion;
}

void ensure_schema(SQLite::Database& db) {
  const int version = db.execAndGet("PRAGMA user_version").getInt();
  refuse_newer(version);
  if (version != kSchemaVersion && sqlite3_db_readonly(db.getHandle(), "main") == 1) {
    throw StoreError("the database has schema version " + std::to_string(version) +
                     " and must be created or upgraded to " + std::to_string(kSchemaVersion) +
                     ", which a read-only file does not allow");
  }
  if (version != kSchemaVersion) create_or_upgrade(db);
  check_tables(db);
}

}  // namespace pondrix::content
