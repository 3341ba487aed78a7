/*
 * Runs the screens' store operations, most on a connection of their own, and turns SQLite
 * exceptions into a log line and a plain fallback value. Creating and seeding the tables are the
 * exception: they catch nothing. The stepped listing keeps its connection beside the
 * PackageListing that uses it, and list_package_pictures drives that same class to its end.
 */
#include "store/package_store.h"

#include <charconv>
#include <iostream>
#include <limits>
#include <optional>

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include "store/database.h"
#include "store/package_listing.h"
#include "store/package_pictures.h"
#include "store/schema.h"
#include "store/seed_packages.h"

namespace pondrix {
namespace {

void log_failure(const char* operation, const std::exception& e) {
  std::clog << "store: " << operation << " failed: " << e.what() << '\n';
}

// Counts are decimal text; a count that is empty or not a whole number counts as 0,
// so one like on a damaged row still leaves a sensible count behind.
int64_t count_value(const std::string& text) {
  // "12" gives 12; "12x" and a number too large for int64_t give 0.
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

// A stored count as the screens show it: a row with no count reads as "0".
std::string count_text(const SQLite::Column& column) {
  return column.isNull() ? "0" : column.getString();
}

}  // namespace

// The recovery mode passed here differs from the plain open of the other operations, which expect
// the tables to exist already.
void create_store_tables(const px::Files& files) {
  auto db = open_database(files, DatabaseRecovery::any_failure);
  if (!db) return;
  use_write_ahead_log(*db);
  create_tables(*db);
}

void seed_store(const px::Files& files) {
  create_store_tables(files);
  auto db = open_database(files);
  if (db) insert_seed_packages(*db, files);
}

std::optional<std::vector<ListedPackage>> list_package_pictures(px::Files& files) {
  auto listing = SteppedPackageListing::open(files);
  if (!listing) return std::nullopt;
  std::vector<ListedPackage> listed;
  // next() must run once even for an empty listing, as it is the call that records the result and
  // clears the prepared pictures.
  do {
    for (ListedPackage& package : listing->next(64)) listed.push_back(std::move(package));
  } while (!listing->done());
  return listed;
}

// `db_` is declared before `listing_`, and that order matters: the listing is built on the
// moved-in connection, not on the emptied parameter, and its statements are destroyed before the
// connection closes.
SteppedPackageListing::SteppedPackageListing(SQLite::Database db, px::Files& files)
    : db_(std::move(db)), listing_(db_, files, decode_package_picture) {}

std::unique_ptr<SteppedPackageListing> SteppedPackageListing::open(px::Files& files) {
  try {
    auto db = open_database(files);
    if (!db) return nullptr;
    return std::make_unique<SteppedPackageListing>(std::move(*db), files);
  } catch (const SQLite::Exception& e) {
    log_failure("read_blk_count", e);
    return nullptr;
  }
}

std::vector<ListedPackage> SteppedPackageListing::next(size_t count) {
  if (failed_) return {};
  try {
    return listing_.next(count);
  } catch (const SQLite::Exception& e) {
    log_failure("read_blk_count", e);
    // The failing candidate is not passed over, so without this flag done() would stay false and a
    // caller's loop would meet the same row again and again.
    failed_ = true;
    return {};
  }
}

namespace {

// `column_query` must select the count as its first column and take the id as its one parameter.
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

QuestionCaptions read_question_captions(const px::Files& files,
                                        const std::optional<std::string>& package) {
  QuestionCaptions read;
  try {
    auto db = open_database(files);
    if (!db) return read;
    SQLite::Statement rows(*db, "SELECT que FROM index_que WHERE block_nm = ? ORDER BY id");
    // Left unbound, the parameter is NULL, and a comparison with NULL matches no row; the read
    // then ends empty but complete.
    if (package) rows.bind(1, *package);
    while (rows.executeStep()) read.captions.push_back(rows.getColumn(0).getString());
    read.complete = true;
  } catch (const SQLite::Exception& e) {
    log_failure("read_db_index", e);
  }
  return read;
}

void add_package_like(const px::Files& files, const std::string& package) {
  try {
    auto db = open_database(files);
    if (!db) return;
    // The read and the write share a transaction, so a like stored through another connection
    // cannot slip in between and be overwritten.
    SQLite::Transaction transaction(*db);
    SQLite::Statement read(*db, "SELECT likes FROM block WHERE name = ? ORDER BY id");
    read.bind(1, package);
    int64_t likes = 0;  // with several rows of that name the last one read counts
    while (read.executeStep()) likes = count_value(read.getColumn(0).getString());
    // The count stays at the largest value instead of overflowing. Otherwise "41" becomes "42",
    // and an empty or damaged count becomes "1".
    if (likes < std::numeric_limits<int64_t>::max()) ++likes;
    // Every row of that name receives the same new count; with no such row nothing changes.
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
