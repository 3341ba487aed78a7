/*
 * Overwrites a package's stored like and download counts in a single UPDATE, so the two change
 * together. The counts are bound as the text received, with no numeric check, and a failure is
 * logged and leaves the old values.
 */
#include "store/package_counters.h"

#include <iostream>

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include "store/database.h"

namespace pondrix {

void update_package_counts(const px::Files& files, const std::string& name,
                           const std::string& likes, const std::string& downloads) {
  try {
    auto db = open_database(files);
    if (!db) return;
    SQLite::Statement update(*db, "UPDATE block SET likes = ?, downloads = ? WHERE name = ?");
    update.bind(1, likes);
    update.bind(2, downloads);
    update.bind(3, name);
    update.exec();
  } catch (const SQLite::Exception& e) {
    std::clog << "store: update_package_counts failed: " << e.what() << '\n';
  }
}

}  // namespace pondrix
