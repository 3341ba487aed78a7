#pragma once
// Finds where a line of text is drawn in a picture, from the words a text recogniser
// read in it: the line's words in their order on one row of the picture, each read
// closely enough (a letter or two may be misread), covering most of the line's
// letters. Punctuation is not asked for, as recognisers often miss it; a word at
// either end that was not read widens the box by its share of the line. Lines are
// looked for in reading order, each one below the line before it and at the first
// place that matches, so that a line that is drawn twice (a title repeated in the
// text) is found where it comes; a word is taken by one line only.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "narration/drawn_words.h"

namespace pondrix::narration {

struct ReadWord {
  std::string text;  // as the recogniser read it
  WordBox box;
};

class LineFinder {
 public:
  // The picture's size bounds every box found.
  LineFinder(int width, int height) : width_(width), height_(height) {}

  // Words read by another way of reading the picture; duplicates of earlier ones are fine.
  void add_words(const std::vector<ReadWord>& words);
  // Takes the words inside a box that is known (given by the author, or found).
  void take(const WordBox& box);

  // The box of the line drawn between the rows `after_y` and `before_y` (centres of the
  // lines around it; nullopt: no bound), taking its words; nullopt when it is not found.
  std::optional<WordBox> find(std::string_view line, std::optional<int> after_y,
                              std::optional<int> before_y);

 private:
  struct Candidate;
  struct Word {
    std::string key;  // lower case letters and digits of what was read
    WordBox box;
    bool taken = false;
  };
  std::vector<Candidate> candidates_on_row(const std::vector<std::string>& keys,
                                           const Word& anchor) const;
  WordBox box_of(const Candidate& found, const std::vector<std::string>& tokens) const;

  int width_, height_;
  std::vector<Word> words_;
};

// The words of a line as a recogniser compares them: lower case, without punctuation.
std::string word_key(std::string_view word);

}  // namespace pondrix::narration
