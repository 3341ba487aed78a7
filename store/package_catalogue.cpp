/*
 * Finds where the stored catalogue ends and adds newly listed packages to it. The id is checked in
 * C++ before the database is opened, while duplicates are left to the insert statement itself, so
 * the check and the insert are one step. Failures are logged and come back as an empty string or
 * false.
 */
#include "store/package_catalogue.h"

#include <charconv>
#include <iostream>
#include <optional>

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include "store/database.h"

namespace pondrix {
namespace {

// The whole text must be digits that from_chars consumes: "12" gives 12, while "", " 12", "12a",
// "0" and "2147483648" give nullopt.
std::optional<int64_t> package_id(const std::string& text) {
  int64_t id = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (id <= 0 || id > kMaxPackageId) return std::nullopt;
  return id;
}

}  // namespace

// With active ids 3, 7 and 12 this returns "12"; an inactive row with id 20 would not count.
std::string last_active_package_id(const px::Files& files) {
  try {
    auto db = open_database(files);
    if (!db) return "";
    SQLite::Statement query(*db, "SELECT id FROM block WHERE active = 1 ORDER BY id DESC LIMIT 1");
    if (query.executeStep()) return query.getColumn(0).getString();
  } catch (const SQLite::Exception& e) {
    std::clog << "store: last_active_package_id failed: " << e.what() << '\n';
  }
  return "";
}

bool insert_catalogue_package(const px::Files& files, const CatalogueEntry& entry) {
  const auto id = package_id(entry.id);
  if (!id) return false;
  try {
    auto db = open_database(files);
    if (!db) return false;
    // The name is the key everything else finds a package by: a second row under it
    // would take the first one's folder, marks and counts.
    SQLite::Statement insert(*db,
                             "INSERT OR IGNORE INTO block "
                             "(id, name, img, likes, downloads, active, hasdownload) "
                             "SELECT ?, ?, ?, ?, ?, ?, 0 "
                             "WHERE NOT EXISTS (SELECT 1 FROM block WHERE name = ?2)");
    // The plain placeholders are numbered 1 to 6 in order, so ?2 in the subquery is the name again
    // and needs no bind of its own.
    insert.bind(1, *id);
    insert.bind(2, entry.name);
    insert.bind(3, entry.img);
    insert.bind(4, entry.likes);
    insert.bind(5, entry.downloads);
    insert.bind(6, entry.active);
    // exec returns the number of rows changed: 1 for a new row, 0 when the insert was ignored or
    // the name already existed.
    return insert.exec() == 1;
  } catch (const SQLite::Exception& e) {
    std::clog << "store: insert_catalogue_package failed: " << e.what() << '\n';
    return false;
  }
}

}  // namespace pondrix
