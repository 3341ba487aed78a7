#pragma once
// The store operations the screens share, as plain functions over the content
// database: each takes what it needs and returns what it read. Every operation opens
// the database, runs its statements and closes it before it returns; a statement that
// fails is logged and ignored, as nothing here is reported to the reader.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "store/package_listing.h"

namespace pondrix {

// The first open of a launch: creates the tables, setting aside whatever keeps the
// file from opening.
void create_store_tables(const px::Files& files);
// Creates the tables, then seeds the built-in package and the contest row.
void seed_store(const px::Files& files);

// Writes the package pictures of the active packages that have one; entry N - 1 of the
// list is the package of picture N. Stops at a failing row, keeping those listed so
// far; nullopt when the packages could not be read at all.
std::optional<std::vector<ListedPackage>> list_package_pictures(px::Files& files);

// The stored counts of package `id`; an id with no row (or no count) reads as "0".
std::string read_package_likes(const px::Files& files, int64_t id);
std::string read_package_downloads(const px::Files& files, int64_t id);
struct PackageCounts {
  std::string likes, downloads;
};
// The counts of each package of `ids`, entry for entry, read as the two above read
// them but in one open of the database for the whole list.
std::vector<PackageCounts> read_package_counts(const px::Files& files,
                                               const std::vector<int64_t>& ids);

// One more like for `package`.
void add_package_like(const px::Files& files, const std::string& package);

}  // namespace pondrix
