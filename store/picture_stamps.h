#pragma once
// Picture stamps: a side table `block_picture` that the database itself keeps in step
// with table `block` by triggers, one row per package: its `active`, whether its `img`
// is non-empty, and a stamp drawn afresh whenever the row is inserted or its `img`
// changes. Listing the packages from it reads no Base64 text, so the packages screen
// can tell which pictures changed without reading all of them. Every writer of `block`,
// the app's statements or any other, goes through the triggers.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace pondrix {

struct StampedPackage {
  int64_t id = 0;
  std::string name;
  int64_t stamp = 0;
};

// Makes the side table and its triggers when absent, filled from `block` as it stands.
// False when they cannot be made (a read-only database): then there are no stamps.
bool ensure_picture_stamps(SQLite::Database& db);

// The active packages with a non-empty picture, in ascending `id`, with their stamps.
std::vector<StampedPackage> stamped_packages(SQLite::Database& db);

// The `img` texts of packages by id, through one prepared statement.
class PictureTexts {
 public:
  explicit PictureTexts(SQLite::Database& db);
  // Nothing when the row is gone.
  std::optional<std::string> of(int64_t id);

 private:
  SQLite::Statement query_;
};

}  // namespace pondrix
