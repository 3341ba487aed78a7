#include "store/schema.h"

#include <iostream>

namespace pondrix {
namespace {

// Declared type boolean gives numeric affinity: "0" and "1" supplied as text are
// stored as the integers the screens compare with.
constexpr const char* kTables[] = {
    "CREATE TABLE IF NOT EXISTS block (id integer not null primary key autoincrement, "
    "name text, img text, likes text, downloads text, active boolean, hasdownload boolean)",
    "CREATE TABLE IF NOT EXISTS index_que (id integer not null primary key autoincrement, "
    "block_nm text, img text, que text, type_que text, active text, new_que text)",
    "CREATE TABLE IF NOT EXISTS pdx_pkg_index (id integer not null primary key autoincrement, "
    "pkg_name text, pdx_question text, hasdownload boolean)",
    // Packages are found by name (counts, marks, likes, versions): without the index
    // every such statement reads the whole table. A database made before it gets it at
    // the next start-up, with every row as it was.
    "CREATE INDEX IF NOT EXISTS block_name ON block (name)",
};

}  // namespace

void create_tables(SQLite::Database& db) {
  // Each table on its own, so one that cannot be made does not keep the others out.
  for (const char* sql : kTables) {
    if (db.tryExec(sql) != 0)
      std::clog << "store: create table failed: " << db.getErrorMsg() << '\n';
  }
}

}  // namespace pondrix
