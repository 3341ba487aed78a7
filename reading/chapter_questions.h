#pragma once
// The questions a chapter index lists: for the built-in package its eleven questions
// with their resource pictures, for a downloaded package the captions stored for it
// and the chapter-index pictures of its unpacked index folder.

#include <string>
#include <vector>

#include "platform/nodes.h"
#include "reading/package_source.h"
#include "shell/app.h"

namespace pondrix {

struct ChapterQuestion {
  int number = 0;  // N, from 1, the question's position in its package
  std::string caption;
  px::ImageSpec picture;  // an empty path when the picture cannot be named
};

// The eleven built-in questions; the database is not read.
std::vector<ChapterQuestion> builtin_chapter_questions();

// The questions stored for `blk_nm`, in stored order. Reading them fills `que` (entries
// 1 to m) and sets `index_count` to m + 1; a read that fails lists nothing.
std::vector<ChapterQuestion> downloaded_chapter_questions(App& app);

}  // namespace pondrix
