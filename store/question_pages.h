#pragma once
// The captions of a package's questions a page at a time, for a chapter index that lists
// only the rows in reach: each page follows the last row read (by its `id`), so reading
// on costs as little as the page itself however long the package is.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"

namespace pondrix {

struct CaptionRow {
  int64_t id = 0;  // the row of `index_que`: its stored order
  std::string caption;
};

struct CaptionPage {
  std::vector<CaptionRow> rows;
  bool complete = false;  // false when the read failed part way: only the rows before
};

// At most `limit` captions of `package` stored after the row `after_id` (0: from the
// first), in stored order; SIZE_MAX: all of them.
CaptionPage read_question_caption_page(const px::Files& files, const std::string& package,
                                       int64_t after_id, size_t limit);

}  // namespace pondrix
