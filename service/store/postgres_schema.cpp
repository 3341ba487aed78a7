#include "service/store/postgres_schema.h"

#include <iterator>
#include <string>

#include "service/service_log.h"
#include "service/store/content_store.h"
#include "service/store/postgres_connection.h"

namespace pondrix::content {
namespace {

// Any fixed number: the key of the advisory lock the migrations are run under.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(7016390215)";

// Migration N (from 1) brings the schema to version N. Never edit one that has shipped:
// add the next. The tables match the SQLite store's, the counters apart from the
// catalogue rows so that a like does not rewrite a row that carries its picture.
constexpr const char* kMigrations[] = {
    R"sql(
CREATE TABLE package (
  id        BIGINT PRIMARY KEY,
  name      TEXT NOT NULL UNIQUE,
  img       TEXT NOT NULL,
  active    SMALLINT NOT NULL DEFAULT 1 CHECK (active IN (0, 1)),
  questions INTEGER NOT NULL
);
CREATE INDEX package_name_any_case ON package (lower(name));
CREATE TABLE package_count (
  package_id BIGINT PRIMARY KEY REFERENCES package (id),
  likes      BIGINT NOT NULL DEFAULT 0,
  downloads  BIGINT NOT NULL DEFAULT 0
);
CREATE TABLE open_question (
  id       BIGSERIAL PRIMARY KEY,
  question TEXT NOT NULL,
  status   TEXT NOT NULL
);
CREATE TABLE device_registration (
  hwid        TEXT PRIMARY KEY,
  application TEXT NOT NULL,
  push_token  TEXT NOT NULL,
  language    TEXT NOT NULL,
  timezone    BIGINT NOT NULL,
  device_type INTEGER NOT NULL,
  updated_at  BIGINT NOT NULL
);
CREATE TABLE store_version (
  id      INTEGER PRIMARY KEY CHECK (id = 1),
  version BIGINT NOT NULL
);
INSERT INTO store_version (id, version) VALUES (1, 1);
)sql",
    // Unpublished packages (see ContentStore::unpublish) keep their rows for the
    // archives already installed.
    R"sql(
ALTER TABLE package ADD COLUMN unpublished SMALLINT NOT NULL DEFAULT 0
  CHECK (unpublished IN (0, 1));
)sql",
    // Every move of the version tells the listening serve processes the new version at
    // its commit, so that they need not read the row on every request (see
    // PgVersionListener).
    R"sql(
CREATE FUNCTION notify_store_version() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  PERFORM pg_notify('pondrix_store_version', NEW.version::text);
  RETURN NULL;
END
$$;
CREATE TRIGGER store_version_moved AFTER UPDATE ON store_version
  FOR EACH ROW EXECUTE FUNCTION notify_store_version();
)sql",
    // A package's counts are split over a few rows (shards), so that the group commits
    // of several serve processes rarely wait for one another's lock on one row; a read
    // sums them. The rows there already are shard 0.
    R"sql(
ALTER TABLE package_count ADD COLUMN shard SMALLINT NOT NULL DEFAULT 0 CHECK (shard >= 0);
ALTER TABLE package_count DROP CONSTRAINT package_count_pkey;
ALTER TABLE package_count ADD PRIMARY KEY (package_id, shard);
)sql",
    // Each publication of a package gets a version of its own (see NewPackage::version);
    // the packages there already have version 0.
    R"sql(
ALTER TABLE package ADD COLUMN version BIGINT NOT NULL DEFAULT 0;
)sql",
};

constexpr int kSchemaVersion = static_cast<int>(std::size(kMigrations));

int current_version(PgConnection& connection) {
  connection.exec(
      "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL, "
      "applied_at TIMESTAMPTZ NOT NULL DEFAULT now())");
  const PgResult result = connection.exec("SELECT COALESCE(MAX(version), 0) FROM schema_version");
  return static_cast<int>(result.number(0, 0));
}

}  // namespace

int postgres_schema_version() {
  return kSchemaVersion;
}

void ensure_postgres_schema(PgConnection& connection) {
  upgrade_postgres_schema(connection, kSchemaVersion);
}

void upgrade_postgres_schema(PgConnection& connection, int target) {
  if (target < 1 || target > kSchemaVersion) {
    throw StoreError("no PostgreSQL schema version " + std::to_string(target));
  }
  const int found = in_transaction(connection, [&] {
    connection.exec(kMigrationLock);
    const int version = current_version(connection);
    if (version > kSchemaVersion) {
      throw StoreError("the database has schema version " + std::to_string(version) +
                       ", newer than this program's " + std::to_string(kSchemaVersion) +
                       ": use the program that wrote it");
    }
    for (int next = version + 1; next <= target; ++next) {
      connection.exec_script(kMigrations[next - 1]);
      connection.exec("INSERT INTO schema_version (version) VALUES ($1)", {std::to_string(next)});
    }
    return version;
  });
  // Of processes started together only the one that upgraded says so; a new database's
  // tables are no upgrade.
  if (found > 0 && found < target) {
    log_line(LogLevel::info, "PostgreSQL store upgraded from schema " + std::to_string(found) +
                                 " to " + std::to_string(target));
  }
}

}  // namespace pondrix::content
