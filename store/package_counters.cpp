/*
 * Writes a batch of reported like and download counts into the rows of `block`, matched by name.
 * One transaction covers the batch, so an exception part way leaves the earlier counts in place
 * for every package.
 */
#include "store/package_counters.h"

#include <iostream>

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include "store/database.h"

namespace pondrix {

void update_package_counts(const px::Files& files, const std::vector<PackageCount>& counts) {
  try {
    auto db = open_database(files);
    if (!db) return;
    SQLite::Transaction transaction(*db);
    SQLite::Statement update(*db, "UPDATE block SET likes = ?, downloads = ? WHERE name = ?");
    for (const PackageCount& count : counts) {
      update.bind(1, count.likes);
      update.bind(2, count.downloads);
      update.bind(3, count.name);
      update.exec();
      // A statement that has run must be reset before it takes new values.
      update.reset();
    }
    transaction.commit();
  } catch (const SQLite::Exception& e) {
    std::clog << "store: update_package_counts failed: " << e.what() << '\n';
  }
}

}  // namespace pondrix
