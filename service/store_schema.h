#pragma once
// The tables of the content database, created on first use.

namespace SQLite {
class Database;
}

namespace pondrix::content {

// Creates the tables unless the file already carries this schema version; an
// existing, current database is not written to.
void ensure_schema(SQLite::Database& db);

}  // namespace pondrix::content
