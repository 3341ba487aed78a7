#include "shell/db_load.h"

#include <optional>

#include "store/database.h"

namespace pondrix {

std::string db_load::conn_db() const {
  return database_path(files_).string();
}

void db_load::createtable() {
  create_store_tables(files_);
}

void db_load::insert_block() {
  seed_store(files_);
}

void db_load::read_blk_count() {
  const std::optional<std::vector<ListedPackage>> listed = list_package_pictures(files_);
  // Packages that could not be read at all leave the earlier list standing.
  if (!listed) return;
  take_listed_rows(1, *listed);
}

void db_load::take_listed_rows(size_t first_row, const std::vector<ListedPackage>& rows) {
  listed_ids_.resize(first_row > 0 ? first_row - 1 : 0);
  for (const ListedPackage& package : rows) {
    listed_ids_.push_back(package.id);
    set_entry(state_.block_name, listed_ids_.size(), package.name);
  }
  // No package listed leaves the count as it was.
  if (!rows.empty()) state_.block_count = static_cast<int>(listed_ids_.size());
}

std::string db_load::read_db_blk_likes(int64_t id) {
  return read_package_likes(files_, id);
}

std::string db_load::read_db_blk_download(int64_t id) {
  return read_package_downloads(files_, id);
}

void db_load::read_db_index() {
  QuestionCaptions read = read_question_captions(files_, state_.blk_nm);
  for (size_t k = 0; k < read.captions.size(); ++k)
    set_entry(state_.que, k + 1, std::move(read.captions[k]));
  // A read that failed part way leaves the count as it was.
  if (read.complete) state_.index_count = static_cast<int>(read.captions.size()) + 1;
}

void db_load::update_like_db() {
  if (state_.blk_nm) add_package_like(files_, *state_.blk_nm);
}

}  // namespace pondrix
