#pragma once
// The tables of the content database, created on first use.

namespace SQLite {
class Database;
}

namespace pondrix::content {

// Creates the tables unless the file already carries this schema version; an
// existing, current database is not written to. Throws StoreError for a file this
// program cannot serve: a newer schema version, or a table or column missing.
void ensure_schema(SQLite::Database& db);

// The schema version this program writes and reads.
int sqlite_schema_version();

}  // namespace pondrix::content
