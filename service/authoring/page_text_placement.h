#pragma once
// The boxes of page-text lines an author gave without one, found in their pictures:
// tesseract reads the picture's words (picture_words.h) and each line is looked for
// among them in reading order (narration/line_finder.h), between the lines around it.
// A line that cannot be found is a problem naming its page and line, and the box
// stays the author's to give. A few pages are read at once.

#include <filesystem>
#include <string>
#include <vector>

#include "service/authoring/page_text_rules.h"
#include "service/authoring/picture_words.h"

namespace pondrix::content {

struct PageToPlace {
  std::filesystem::path text_file;  // for the messages
  std::filesystem::path picture;    // the page's picture, checked already
  PageTextRule rule;
  std::vector<PageLine> lines;        // every line boxed once placed
  std::vector<std::string> problems;  // "<text file>: line <n>: …"
  std::vector<std::string> found;     // "<text file>: line <n>: found at <x> <y> <w> <h>"
};

void place_page_lines(std::vector<PageToPlace>& pages, const TextRecogniser& recogniser);

}  // namespace pondrix::content
