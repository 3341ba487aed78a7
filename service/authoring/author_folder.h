#pragma once
// An author's folder, checked whole before anything is published:
//
//   SOURCE/package.json   {"name": "sea"}, optional "active": 0 or 1
//   SOURCE/list.png       the packages-screen picture
//   SOURCE/q1/ … qN/      one folder per question, numbered from 1 without gaps
//
// Each problem found is one message that names the file. Entries whose names start
// with "." (such as .DS_Store) are passed over; any other unknown entry is a problem,
// so that a misspelt picture is not silently left out. Page texts need the speech
// synthesiser: on a machine without it a folder that has them is refused, one without
// them is checked as ever. The lines of a page text given without their boxes are found
// in their pictures with the text recogniser (page_text_placement.h), which a folder
// that has such lines needs in the same way.

#include <filesystem>
#include <string>
#include <vector>

#include "narration/drawn_words.h"

namespace pondrix::content {

// A page's text for its narration, checked.
struct PageText {
  std::string stem;  // "question", "pondrix<k>", "truth"
  std::vector<narration::Passage> passages;
};

struct QuestionFolder {
  int number = 0;
  std::string caption;
  std::filesystem::path dir;
  std::vector<int> enlargeable;      // pondrixes with a thumbnail and a large picture
  std::vector<PageText> page_texts;  // the pages that are narrated, in page order
};

struct AuthorPackage {
  std::string name;
  bool active = true;
  std::filesystem::path root;
  std::vector<QuestionFolder> questions;
};

struct AuthorFolderCheck {
  AuthorPackage package;
  std::vector<std::string> problems;  // "<file>: <what is wrong>"
  std::vector<std::string> found;     // "<file>: line <n>: found at <x> <y> <w> <h>"
  bool ok() const { return problems.empty(); }
};

AuthorFolderCheck check_author_folder(const std::filesystem::path& source);

}  // namespace pondrix::content
