#include "shell/db_load.h"

#include <optional>

#include "store/database.h"
#include "store/question_pages.h"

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

bool db_load::read_db_index(size_t count) {
  if (captions_of_ != state_.blk_nm) {
    captions_of_ = state_.blk_nm;
    captions_read_ = 0;
    captions_row_ = 0;
  }
  // With no package named no question matches.
  CaptionPage page;
  page.complete = true;
  if (state_.blk_nm)
    page = read_question_caption_page(files_, *state_.blk_nm, captions_row_, count);
  for (CaptionRow& row : page.rows) {
    set_entry(state_.que, ++captions_read_, std::move(row.caption));
    captions_row_ = row.id;
  }
  // A read that failed part way leaves the count as it was.
  if (page.complete) state_.index_count = static_cast<int>(captions_read_) + 1;
  return page.complete && page.rows.size() == count;
}

void db_load::update_like_db() {
  if (state_.blk_nm) add_package_like(files_, *state_.blk_nm);
}

}  // namespace pondrix
