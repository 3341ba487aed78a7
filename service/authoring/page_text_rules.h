#pragma once
// The page texts an author may give beside a question's pictures, for the pages' narration:
//
//   question_words.txt, pondrix<k>_words.txt, truth_words.txt
//
// each non-blank line "<x> <y> <w> <h> <text>": the box of one drawn line of text in that
// picture's pixels, then the line's text exactly as drawn; or the text alone, whose box is
// then found in the picture (page_text_placement.h). A line that starts with two numbers
// is taken for one with a box, so a drawn line that starts so needs its box. A blank line
// ends a passage (the narration pauses there, as between a title and the text below it).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "narration/drawn_words.h"

namespace pondrix::content {

inline constexpr size_t kMaxPageTextBytes = 16 * 1024;
inline constexpr size_t kMaxPageTextLines = 200;
inline constexpr size_t kMaxPageTextLineBytes = 500;
// With 16 KiB of text, this many words keep the page's timing file within its 64 KiB.
inline constexpr size_t kMaxPageTextWords = 1200;

struct PageTextRule {
  std::string file;     // "pondrix2_words.txt"
  std::string stem;     // "pondrix2": the narration is <stem>_voice.mp3 and .txt
  std::string picture;  // "pondrix2.png", whose pixels the boxes are in
  unsigned width;
  unsigned height;
};

std::vector<PageTextRule> page_text_rules();

// One drawn line of a page text.
struct PageLine {
  size_t number = 0;                      // its line in the file, from 1
  std::optional<narration::WordBox> box;  // nullopt until found, when the author gave none
  std::string text;
  bool opens_passage = false;  // the first line, or the first after a blank one
};

struct PageTextCheck {
  std::vector<PageLine> lines;
  std::vector<std::string> problems;  // "line <n>: <what is wrong>"
  bool boxed() const;                 // every line has its box
};

PageTextCheck check_page_text(std::string_view bytes, const PageTextRule& rule);

// The passages of lines that all have their boxes: each line's words share its box.
std::vector<narration::Passage> passages_of(const std::vector<PageLine>& lines);

}  // namespace pondrix::content
