#pragma once
// The content database module: the store operations the screens share. Every
// operation opens the database, runs its statements and closes it before it returns;
// a statement that fails is logged and ignored, as nothing here is reported to the
// reader.

#include <cstdint>
#include <string>
#include <vector>

#include "shell/app_state.h"
#include "platform/files.h"

namespace pondrix {

class db_load {
 public:
  db_load(px::Files& files, AppState& state) : files_(files), state_(state) {}

  // Full path of the database file.
  std::string conn_db() const;
  void createtable();
  // Creates the tables, then seeds the built-in package and the contest row.
  void insert_block();
  // Writes the package pictures of the active packages that have one and fills
  // `block_name` and `block_count` so that picture N and entry N name one package.
  void read_blk_count();
  // The `id` of each package the last read_blk_count listed: entry N - 1 belongs to
  // picture N and `block_name` entry N, for reading that row's counts.
  const std::vector<int64_t>& listed_ids() const { return listed_ids_; }
  // The stored counts of package `id`; an id with no row (or no count) reads as "0".
  std::string read_db_blk_likes(int64_t id);
  std::string read_db_blk_download(int64_t id);
  struct Counts {
    std::string likes, downloads;
  };
  // The counts of every package the last read_blk_count listed, entry for entry, read
  // as the two above read them but in one open of the database for the whole list.
  std::vector<Counts> read_listed_counts();
  // Captions of the questions of `blk_nm` into `que`, `index_count` = rows + 1.
  void read_db_index();
  // One more like for `blk_nm`.
  void update_like_db();

 private:
  std::string read_count(const char* column_query, int64_t id);

  px::Files& files_;
  AppState& state_;
  std::vector<int64_t> listed_ids_;
};

}  // namespace pondrix
