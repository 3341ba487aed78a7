#pragma once
// What the synthesiser speaks of a passage: its tokens, each one or more drawn pieces joined
// without a space (a word broken after a hyphen at a line's end is one spoken word), and the
// share of a span of time that each part of a token takes.

#include <string>
#include <vector>

#include "narration/drawn_words.h"

namespace pondrix::narration {

struct Token {
  std::vector<const DrawnWord*> pieces;
  int chars = 0;
};

// Seconds from the start of a sound.
struct Span {
  double start = 0;
  double end = 0;
};

// The passage's tokens; they point into the passage, which must outlive them.
std::vector<Token> tokens_of(const Passage& passage);

// The token as spoken: its pieces joined.
std::string text_of(const Token& token);
// The tokens separated by single spaces.
std::string text_of(const std::vector<Token>& tokens);

// Characters, not bytes, so that "é" takes as much time as "e".
int characters(const std::string& text);

// Splits the span over parts by their share of characters.
std::vector<Span> spread(Span span, const std::vector<int>& chars);

}  // namespace pondrix::narration
