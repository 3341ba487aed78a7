/*
 * Adds packages reported by the content service to table `block` and finds the id from which to
 * ask for more. The insert functions lead to insert_all, which writes a batch in one transaction
 * and returns the entries that became rows. store_catalogue_packages wraps that step: picture
 * stamps are set up before the rows go in, and the pictures of the new rows are prepared after the
 * commit. Database exceptions are logged here and become an empty or smaller result.
 */
#include "store/package_catalogue.h"

#include <charconv>
#include <iostream>
#include <optional>

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include "store/database.h"
#include "store/picture_stamps.h"
#include "store/prepared_pictures.h"

namespace pondrix {
namespace {

// The whole text must be the number: "12" gives 12, while "12a" stops before its end and "" or a
// value beyond int64_t fails in from_chars. "0" and "-3" parse but fall out of range.
std::optional<int64_t> package_id(const std::string& text) {
  int64_t id = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (id <= 0 || id > kMaxPackageId) return std::nullopt;
  return id;
}

}  // namespace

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
  return insert_catalogue_packages(files, {entry}) == 1;
}

namespace {

// The entries that went in, in order.
std::vector<const CatalogueEntry*> insert_all(SQLite::Database& db,
                                              const std::vector<CatalogueEntry>& entries) {
  SQLite::Transaction transaction(db);
  // The name is the key everything else finds a package by: a second row under it
  // would take the first one's folder, marks and counts.
  SQLite::Statement insert(db,
                           "INSERT OR IGNORE INTO block "
                           "(id, name, img, likes, downloads, active, hasdownload) "
                           "SELECT ?, ?, ?, ?, ?, ?, 0 "
                           "WHERE NOT EXISTS (SELECT 1 FROM block WHERE name = ?2)");
  // These pointers lead into `entries`, so the caller's vector must outlive the result.
  std::vector<const CatalogueEntry*> inserted;
  for (const CatalogueEntry& entry : entries) {
    const auto id = package_id(entry.id);
    if (!id) continue;
    insert.bind(1, *id);
    insert.bind(2, entry.name);
    insert.bind(3, entry.img);
    insert.bind(4, entry.likes);
    insert.bind(5, entry.downloads);
    insert.bind(6, entry.active);
    // An ignored insert changes 0 rows. The name check also sees rows added earlier in this
    // transaction, so the second of two entries with one name is refused.
    if (insert.exec() == 1) inserted.push_back(&entry);
    insert.reset();
  }
  // An exception before this point rolls the whole batch back when `transaction` is destroyed.
  transaction.commit();
  return inserted;
}

}  // namespace

int insert_catalogue_packages(const px::Files& files, const std::vector<CatalogueEntry>& entries) {
  try {
    auto db = open_database(files);
    if (!db) return 0;
    return static_cast<int>(insert_all(*db, entries).size());
  } catch (const SQLite::Exception& e) {
    std::clog << "store: insert_catalogue_packages failed: " << e.what() << '\n';
    return 0;
  }
}

int store_catalogue_packages(px::Files& files, const std::vector<CatalogueEntry>& entries) {
  std::vector<const CatalogueEntry*> inserted;
  try {
    auto db = open_database(files);
    if (!db) return 0;
    // Stamps are drawn as the rows go in, and name the pictures prepared for them.
    const bool stamped = ensure_picture_stamps(*db);
    inserted = insert_all(*db, entries);
    if (!stamped) return static_cast<int>(inserted.size());
    std::vector<PictureToPrepare> pictures;
    // The id parses again here, since insert_all kept no entry whose id did not.
    for (const CatalogueEntry* entry : inserted)
      pictures.push_back({*package_id(entry->id), &entry->img});
    prepare_package_pictures(*db, files, pictures);
  } catch (const SQLite::Exception& e) {
    std::clog << "store: store_catalogue_packages failed: " << e.what() << '\n';
  }
  // If preparing the pictures throws, the rows are already committed and still count; if
  // insert_all throws, `inserted` is still empty.
  return static_cast<int>(inserted.size());
}

}  // namespace pondrix
