#include "store/db_load.h"

#include <charconv>
#include <iostream>
#include <limits>
#include <optional>

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include "platform/base64.h"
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

void set_text_entry(TextList& list, size_t k, std::string value) {
  if (list.size() < k) list.resize(k);
  list[k - 1] = std::move(value);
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

std::optional<std::string> decode_picture(const std::string& text) {
  if (text.size() > kMaxPictureText) return std::nullopt;
  return px::decode_base64(text);
}

}  // namespace

std::string db_load::conn_db() const {
  return database_path(files_).string();
}

void db_load::createtable() {
  auto db = open_database(files_);
  if (db) create_tables(*db);
}

void db_load::insert_block() {
  createtable();
  auto db = open_database(files_);
  if (db) insert_seed_packages(*db, files_);
}

void db_load::read_blk_count() {
  try {
    auto db = open_database(files_);
    if (!db) return;
    listed_ids_.clear();
    int n = 1;
    // A picture that does not decode gets no file and no entry, like an empty one,
    // so the next package takes its number and names and pictures stay paired.
    for (auto& package : list_package_pictures(*db, files_, decode_picture)) {
      set_text_entry(state_.block_name, static_cast<size_t>(n), std::move(package.name));
      listed_ids_.push_back(package.id);
      state_.block_count = n;
      ++n;
    }
  } catch (const SQLite::Exception& e) {
    log_failure("read_blk_count", e);
  }
}

std::string db_load::read_count(const char* column_query, int64_t id) {
  try {
    auto db = open_database(files_);
    if (!db) return "0";
    SQLite::Statement query(*db, column_query);
    query.bind(1, id);
    if (query.executeStep()) return count_text(query.getColumn(0));
  } catch (const SQLite::Exception& e) {
    log_failure("reading a count", e);
  }
  return "0";
}

std::string db_load::read_db_blk_likes(int64_t id) {
  return read_count("SELECT likes FROM block WHERE id = ?", id);
}

std::string db_load::read_db_blk_download(int64_t id) {
  return read_count("SELECT downloads FROM block WHERE id = ?", id);
}

std::vector<db_load::Counts> db_load::read_listed_counts() {
  std::vector<Counts> counts(listed_ids_.size(), {"0", "0"});
  try {
    auto db = open_database(files_);
    if (!db) return counts;
    SQLite::Statement query(*db, "SELECT likes, downloads FROM block WHERE id = ?");
    for (size_t k = 0; k < listed_ids_.size(); ++k) {
      query.reset();
      query.bind(1, listed_ids_[k]);
      if (query.executeStep())
        counts[k] = {count_text(query.getColumn(0)), count_text(query.getColumn(1))};
    }
  } catch (const SQLite::Exception& e) {
    log_failure("read_listed_counts", e);
  }
  return counts;
}

void db_load::read_db_index() {
  try {
    auto db = open_database(files_);
    if (!db) return;
    SQLite::Statement rows(*db, "SELECT que FROM index_que WHERE block_nm = ? ORDER BY id");
    if (state_.blk_nm) rows.bind(1, *state_.blk_nm);
    size_t k = 0;
    while (rows.executeStep()) set_text_entry(state_.que, ++k, rows.getColumn(0).getString());
    state_.index_count = static_cast<int>(k) + 1;
  } catch (const SQLite::Exception& e) {
    log_failure("read_db_index", e);
  }
}

void db_load::update_like_db() {
  if (!state_.blk_nm) return;
  try {
    auto db = open_database(files_);
    if (!db) return;
    SQLite::Transaction transaction(*db);
    SQLite::Statement read(*db, "SELECT likes FROM block WHERE name = ? ORDER BY id");
    read.bind(1, *state_.blk_nm);
    int64_t likes = 0;  // with several rows of that name the last one read counts
    while (read.executeStep()) likes = count_value(read.getColumn(0).getString());
    if (likes < std::numeric_limits<int64_t>::max()) ++likes;
    SQLite::Statement write(*db, "UPDATE block SET likes = ? WHERE name = ?");
    write.bind(1, std::to_string(likes));
    write.bind(2, *state_.blk_nm);
    write.exec();
    transaction.commit();
  } catch (const SQLite::Exception& e) {
    log_failure("update_like_db", e);
  }
}

}  // namespace pondrix
