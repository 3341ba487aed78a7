#pragma once
// The words drawn on a page, each with its box in the picture's own pixels, grouped into
// passages: a passage is spoken in one breath (a title, a paragraph), with a short pause
// between one passage and the next.

#include <string>
#include <vector>

namespace pondrix::narration {

struct WordBox {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};

struct DrawnWord {
  std::string text;  // as drawn, punctuation included, no white space
  WordBox box;
  // The word goes on in the next one without a space: a word broken after a hyphen at the end
  // of a drawn line is one spoken word drawn in two pieces.
  bool joins_next = false;
};

using Passage = std::vector<DrawnWord>;

// One drawn line of text and its box.
struct DrawnLine {
  WordBox box;
  std::string text;
};

// The line's words, its box spread over them by their share of the line's characters (the
// spaces between them counted), each as tall as the line.
Passage words_of_line(const DrawnLine& line);

}  // namespace pondrix::narration
