/*
 * Reads and writes the hasdownload marks of packages and questions. The public functions supply
 * the SQL and the key, while read_mark and write_mark open the database for that one statement and
 * turn an SQLite exception into a log line and a plain result. No state is kept between calls, so
 * each read sees what is stored at that moment.
 */
#include "store/install_marks.h"

#include <iostream>

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include "store/database.h"
#include "store/question_key.h"

namespace pondrix {
namespace {

// No database, no row, a NULL value and a failed query all come back as nullopt. Only the first
// row is looked at, so with duplicates the lowest id decides, even when its value is NULL.
std::optional<int64_t> read_mark(const px::Files& files, const char* sql, const std::string& key) {
  try {
    auto db = open_database(files);
    if (!db) return std::nullopt;
    SQLite::Statement query(*db, sql);
    query.bind(1, key);
    if (query.executeStep() && !query.getColumn(0).isNull()) return query.getColumn(0).getInt64();
  } catch (const SQLite::Exception& e) {
    std::clog << "store: reading an install mark failed: " << e.what() << '\n';
  }
  return std::nullopt;
}

// The SQL passed in must take the mark as its first parameter and the key as its second. An update
// that matches no row still returns true.
bool write_mark(const px::Files& files, const char* sql, const std::string& key, bool installed) {
  try {
    auto db = open_database(files);
    if (!db) return false;
    SQLite::Statement update(*db, sql);
    update.bind(1, installed ? 1 : 0);
    update.bind(2, key);
    update.exec();
    return true;
  } catch (const SQLite::Exception& e) {
    std::clog << "store: setting an install mark failed: " << e.what() << '\n';
    return false;
  }
}

}  // namespace

std::optional<int64_t> package_install_mark(const px::Files& files, const std::string& name) {
  return read_mark(files, "SELECT hasdownload FROM block WHERE name = ? ORDER BY id", name);
}

bool set_package_install_mark(const px::Files& files, const std::string& name, bool installed) {
  return write_mark(files, "UPDATE block SET hasdownload = ? WHERE name = ?", name, installed);
}

// A read that failed also ends up as 0 here, so the caller cannot tell it from a question that is
// not installed.
int64_t question_install_mark(const px::Files& files, const std::string& package, int number) {
  const auto mark =
      read_mark(files, "SELECT hasdownload FROM pdx_pkg_index WHERE pdx_question = ? ORDER BY id",
                question_key(package, std::to_string(number)));
  return mark.value_or(0);
}

bool set_question_install_mark(const px::Files& files, const std::string& package, int number,
                               bool installed) {
  return write_mark(files, "UPDATE pdx_pkg_index SET hasdownload = ? WHERE pdx_question = ?",
                    question_key(package, std::to_string(number)), installed);
}

}  // namespace pondrix
