#include "service/store_schema.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

namespace pondrix::content {
namespace {

constexpr int kSchemaVersion = 2;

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
)sql";

// A first-version file kept the counters in the catalogue rows: they move over.
constexpr const char* kMoveCountersOut = R"sql(
INSERT INTO package_count (package_id, likes, downloads) SELECT id, likes, downloads FROM package;
ALTER TABLE package DROP COLUMN likes;
ALTER TABLE package DROP COLUMN downloads;
)sql";

}  // namespace

void ensure_schema(SQLite::Database& db) {
  if (db.execAndGet("PRAGMA user_version").getInt() == kSchemaVersion) return;
  // WAL lets the readers of the catalogue go on while a like is being written.
  db.exec("PRAGMA journal_mode=WAL");
  SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
  // Read again under the write lock: another process may have upgraded the file.
  const int version = db.execAndGet("PRAGMA user_version").getInt();
  if (version == kSchemaVersion) return;
  db.exec(kCreateTables);
  if (version == 1) db.exec(kMoveCountersOut);
  db.exec("PRAGMA user_version=" + std::to_string(kSchemaVersion));
  transaction.commit();
}

}  // namespace pondrix::content
