#pragma once
// The three tables of the content database and the index on package names. Creating
// them is idempotent: a table that exists is left as it is.

#include <SQLiteCpp/Database.h>

namespace pondrix {

void create_tables(SQLite::Database& db);

}  // namespace pondrix
