/*
 * Remembers a version for each package name and compares it with the one the service lists.
 * changed_packages reports a difference without storing it; take_new_version stores it together
 * with the changes to the `block` row. A change is therefore reported again on each check until it
 * has been taken.
 */
#include "store/package_versions.h"

#include <iostream>

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include "store/database.h"

namespace pondrix {
namespace {

// Both public functions run this first, inside their transaction, so neither depends on the other
// having created the table.
constexpr const char* kTable =
    "CREATE TABLE IF NOT EXISTS package_version (name text primary key, version text)";

void record_version(SQLite::Database& db, const std::string& name, const std::string& version) {
  SQLite::Statement record(db, "INSERT OR REPLACE INTO package_version VALUES (?, ?)");
  record.bind(1, name);
  record.bind(2, version);
  record.exec();
}

}  // namespace

std::vector<ChangedPackage> changed_packages(const px::Files& files,
                                             const std::vector<ListedVersion>& listed) {
  std::vector<ChangedPackage> changed;
  try {
    auto db = open_database(files);
    if (!db) return changed;
    SQLite::Transaction transaction(*db);
    db->exec(kTable);
    // The left join keeps a package that has no recorded version, with NULL in column 1; a name
    // without a `block` row gives no row at all.
    SQLite::Statement held(*db,
                           "SELECT b.id, v.version FROM block b LEFT JOIN package_version v "
                           "ON v.name = b.name WHERE b.name = ? ORDER BY b.id LIMIT 1");
    for (const ListedVersion& package : listed) {
      if (package.version.empty()) continue;
      held.bind(1, package.name);
      const bool has_row = held.executeStep();
      const bool has_version = has_row && !held.getColumn(1).isNull();
      // With "3" recorded and "4" listed, the package is reported and "3" stays recorded.
      if (has_version && held.getColumn(1).getString() != package.version) {
        changed.push_back({held.getColumn(0).getInt64(), package.name, package.version});
      } else if (!has_version) {
        // The first version seen becomes the one later listings are compared with, and is not
        // reported as a change. This also covers a name that has no `block` row yet.
        record_version(*db, package.name, package.version);
      }
      held.reset();
    }
    transaction.commit();
  } catch (const SQLite::Exception& e) {
    std::clog << "store: reading the package versions failed: " << e.what() << '\n';
    // The versions recorded in this pass are rolled back, and the changes found so far are dropped
    // with them.
    return {};
  }
  return changed;
}

// Picture, mark and version change together or not at all, so after a failure the old version
// still differs and the package is offered again. Without `img` the stored picture stays.
bool take_new_version(const px::Files& files, const ChangedPackage& package,
                      const std::optional<std::string>& img) {
  try {
    auto db = open_database(files);
    if (!db) return false;
    SQLite::Transaction transaction(*db);
    db->exec(kTable);
    if (img) {
      // Both id and name must match, so a row that now holds another package under this id is left
      // alone.
      SQLite::Statement picture(*db, "UPDATE block SET img = ? WHERE id = ? AND name = ?");
      picture.bind(1, *img);
      picture.bind(2, package.id);
      picture.bind(3, package.name);
      picture.exec();
    }
    // Only an installed package is offered again; the seed rows hold no mark.
    SQLite::Statement mark(
        *db, "UPDATE block SET hasdownload = 0 WHERE id = ? AND name = ? AND hasdownload = 1");
    mark.bind(1, package.id);
    mark.bind(2, package.name);
    mark.exec();
    record_version(*db, package.name, package.version);
    transaction.commit();
    return true;
  } catch (const SQLite::Exception& e) {
    std::clog << "store: taking the new version of " << package.name << " failed: " << e.what()
              << '\n';
    return false;
  }
}

}  // namespace pondrix
