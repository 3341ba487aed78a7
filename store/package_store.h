#pragma once
// The store operations the screens share, as plain functions over the content
// database: each takes what it needs and returns what it read. Every operation opens
// the database, runs its statements and closes it before it returns (a listing in steps
// holds its connection from the first step to the last); a statement that fails is
// logged and ignored, as nothing here is reported to the reader.

#include <cstdint>
#include <memory>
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
// list is the package of picture N, with its counts. Stops at a failing row, keeping
// those listed so far; nullopt when the packages could not be read at all.
std::optional<std::vector<ListedPackage>> list_package_pictures(px::Files& files);

// The same listing a few packages at a time, over one connection held from the first
// step to the last: for work that shows the rows as they come. Each step leaves no
// statement open, so other store operations may run between two steps.
class SteppedPackageListing {
 public:
  // nullptr when the packages cannot be read at all.
  static std::unique_ptr<SteppedPackageListing> open(px::Files& files);

  // The next packages listed, at most `count`, in order. A row that cannot be read ends
  // the listing there, as it ends list_package_pictures.
  std::vector<ListedPackage> next(size_t count);
  bool done() const { return failed_ || listing_.done(); }

  SteppedPackageListing(SQLite::Database db, px::Files& files);

 private:
  SQLite::Database db_;
  PackageListing listing_;
  bool failed_ = false;
};

// The stored counts of package `id`; an id with no row (or no count) reads as "0".
std::string read_package_likes(const px::Files& files, int64_t id);
std::string read_package_downloads(const px::Files& files, int64_t id);

// The question captions of a package in stored order. `complete` is false when the
// read failed, leaving only the captions read before the failure; with no package
// named no question matches.
struct QuestionCaptions {
  std::vector<std::string> captions;
  bool complete = false;
};
QuestionCaptions read_question_captions(const px::Files& files,
                                        const std::optional<std::string>& package);

// One more like for `package`.
void add_package_like(const px::Files& files, const std::string& package);

}  // namespace pondrix
