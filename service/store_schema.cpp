#include "service/store_schema.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

namespace pondrix::content {
namespace {

constexpr int kSchemaVersion = 1;

constexpr const char* kCreateTables = R"sql(
CREATE TABLE IF NOT EXISTS package (
  id        INTEGER PRIMARY KEY,
  name      TEXT NOT NULL UNIQUE,
  img       TEXT NOT NULL,
  likes     INTEGER NOT NULL DEFAULT 0,
  downloads INTEGER NOT NULL DEFAULT 0,
  active    INTEGER NOT NULL DEFAULT 1 CHECK (active IN (0, 1)),
  questions INTEGER NOT NULL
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

}  // namespace

void ensure_schema(SQLite::Database& db) {
  if (db.execAndGet("PRAGMA user_version").getInt() == kSchemaVersion) return;
  // WAL lets the readers of the catalogue go on while a like is being written.
  db.exec("PRAGMA journal_mode=WAL");
  SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
  db.exec(kCreateTables);
  db.exec("PRAGMA user_version=" + std::to_string(kSchemaVersion));
  transaction.commit();
}

}  // namespace pondrix::content
