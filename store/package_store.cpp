#include "store/package_store.h"

#include <charconv>
#include <iostream>
#include <limits>
#include <optional>

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include "platform/base64.h"
#include "platform/picture_header.h"
#include "store/database.h"
#include "store/package_listing.h"
#include "store/schema.h"
#include "store/seed_packages.h"

namespace pondrix {
namespace {

// Package pictures are tens to hundreds of thousands of characters; anything far
// beyond that is not a picture the screen could show.
constexpr size_t kMaxPictureText = 16u << 20;

void log_failure(const char* operation, const std::exception& e) {
  std::clog << "store: " << operation << " failed: " << e.what() << '\n';
}

// Counts are decimal text; a count that is empty or not a whole number counts as 0,
// so one like on a damaged row still leaves a sensible count behind.
int64_t count_value(const std::string& text) {
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

// A stored count as the screens show it: a row with no count reads as "0".
std::string count_text(const SQLite::Column& column) {
  return column.isNull() ? "0" : column.getString();
}

// A picture whose header declares more than the picture bounds would be decoded on
// every start and never drawn, so it is refused like a text that does not decode.
std::optional<std::string> decode_picture(const std::string& text) {
  if (text.size() > kMaxPictureText) return std::nullopt;
  std::optional<std::string> bytes = px::decode_base64(text);
  if (!bytes) return std::nullopt;
  const auto header = px::read_picture_header(*bytes);
  if (header && !px::within_picture_bounds(*header)) return std::nullopt;
  return bytes;
}

}  // namespace

void create_store_tables(const px::Files& files) {
  auto db = open_database(files, DatabaseRecovery::any_failure);
  if (db) create_tables(*db);
}

void seed_store(const px::Files& files) {
  create_store_tables(files);
  auto db = open_database(files);
  if (db) insert_seed_packages(*db, files);
}

std::optional<std::vector<ListedPackage>> list_package_pictures(px::Files& files) {
  std::optional<std::vector<ListedPackage>> listed;
  try {
    auto db = open_database(files);
    if (!db) return listed;
    listed = list_package_pictures(*db, files, decode_picture);
  } catch (const SQLite::Exception& e) {
    log_failure("read_blk_count", e);
  }
  return listed;
}

namespace {

std::string read_count(const px::Files& files, const char* column_query, int64_t id) {
  try {
    auto db = open_database(files);
    if (!db) return "0";
    SQLite::Statement query(*db, column_query);
    query.bind(1, id);
    if (query.executeStep()) return count_text(query.getColumn(0));
  } catch (const SQLite::Exception& e) {
    log_failure("reading a count", e);
  }
  return "0";
}

}  // namespace

std::string read_package_likes(const px::Files& files, int64_t id) {
  return read_count(files, "SELECT likes FROM block WHERE id = ?", id);
}

std::string read_package_downloads(const px::Files& files, int64_t id) {
  return read_count(files, "SELECT downloads FROM block WHERE id = ?", id);
}

std::vector<PackageCounts> read_package_counts(const px::Files& files,
                                               const std::vector<int64_t>& ids) {
  std::vector<PackageCounts> counts(ids.size(), {"0", "0"});
  try {
    auto db = open_database(files);
    if (!db) return counts;
    SQLite::Statement query(*db, "SELECT likes, downloads FROM block WHERE id = ?");
    for (size_t k = 0; k < ids.size(); ++k) {
      query.reset();
      query.bind(1, ids[k]);
      if (query.executeStep())
        counts[k] = {count_text(query.getColumn(0)), count_text(query.getColumn(1))};
    }
  } catch (const SQLite::Exception& e) {
    log_failure("read_listed_counts", e);
  }
  return counts;
}

void add_package_like(const px::Files& files, const std::string& package) {
  try {
    auto db = open_database(files);
    if (!db) return;
    SQLite::Transaction transaction(*db);
    SQLite::Statement read(*db, "SELECT likes FROM block WHERE name = ? ORDER BY id");
    read.bind(1, package);
    int64_t likes = 0;  // with several rows of that name the last one read counts
    while (read.executeStep()) likes = count_value(read.getColumn(0).getString());
    if (likes < std::numeric_limits<int64_t>::max()) ++likes;
    SQLite::Statement write(*db, "UPDATE block SET likes = ? WHERE name = ?");
    write.bind(1, std::to_string(likes));
    write.bind(2, package);
    write.exec();
    transaction.commit();
  } catch (const SQLite::Exception& e) {
    log_failure("update_like_db", e);
  }
}

}  // namespace pondrix
