#include "store/question_pages.h"

#include <cstdint>
#include <iostream>

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include "store/database.h"

namespace pondrix {

CaptionPage read_question_caption_page(const px::Files& files, const std::string& package,
                                       int64_t after_id, size_t limit) {
  CaptionPage page;
  try {
    auto db = open_database(files);
    if (!db) return page;
    // The rows are read in the order of the table itself, from `after_id` on: no index is
    // needed and none is walked past.
    SQLite::Statement rows(
        *db, "SELECT id, que FROM index_que WHERE block_nm = ? AND id > ? ORDER BY id LIMIT ?");
    rows.bind(1, package);
    rows.bind(2, after_id);
    // SQLite takes a negative limit for none.
    rows.bind(3,
              limit > static_cast<size_t>(INT64_MAX) ? int64_t{-1} : static_cast<int64_t>(limit));
    while (rows.executeStep())
      page.rows.push_back({rows.getColumn(0).getInt64(), rows.getColumn(1).getString()});
    page.complete = true;
  } catch (const SQLite::Exception& e) {
    std::clog << "store: reading a page of question captions failed: " << e.what() << '\n';
  }
  return page;
}

}  // namespace pondrix
