#pragma once
// The content database module as the screens call it: the store operations under
// their screen-side names, reading the package they act on from the app state and
// writing what they read back into its fields. The store itself knows no app state.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"
#include "shell/app_state.h"
#include "store/package_store.h"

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
  // The same for rows listed a few at a time (SteppedPackageListing): the packages of
  // rows `first_row`, `first_row` + 1, ... become those entries of `block_name`, and
  // `block_count` the last of them.
  void take_listed_rows(size_t first_row, const std::vector<ListedPackage>& rows);
  // The `id` of each package the last read_blk_count listed: entry N - 1 belongs to
  // picture N and `block_name` entry N, for reading that row's counts.
  const std::vector<int64_t>& listed_ids() const { return listed_ids_; }
  // The stored counts of package `id`; an id with no row (or no count) reads as "0".
  std::string read_db_blk_likes(int64_t id);
  std::string read_db_blk_download(int64_t id);
  // Captions of the questions of `blk_nm` into `que`, `index_count` = rows + 1.
  void read_db_index();
  // One more like for `blk_nm`.
  void update_like_db();

 private:
  px::Files& files_;
  AppState& state_;
  std::vector<int64_t> listed_ids_;
};

}  // namespace pondrix
