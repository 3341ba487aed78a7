/*
 * Groups a passage's drawn pieces into spoken tokens, rebuilds their text and divides a span of
 * time among parts by character count.
 */
#include "narration/spoken_tokens.h"

namespace pondrix::narration {

std::vector<Token> tokens_of(const Passage& passage) {
  std::vector<Token> tokens;
  bool joined = false;
  for (const DrawnWord& word : passage) {
    // The first piece finds joined false and opens a token, so back() below never meets an empty
    // list.
    if (!joined) tokens.emplace_back();
    tokens.back().pieces.push_back(&word);
    tokens.back().chars += characters(word.text);
    joined = word.joins_next;
  }
  return tokens;
}

std::string text_of(const Token& token) {
  std::string text;
  for (const DrawnWord* piece : token.pieces) text += piece->text;
  return text;
}

std::string text_of(const std::vector<Token>& tokens) {
  std::string text;
  for (const Token& token : tokens) {
    if (!text.empty()) text += ' ';
    text += text_of(token);
  }
  return text;
}

int characters(const std::string& text) {
  int count = 0;
  // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted.
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

std::vector<Span> spread(Span span, const std::vector<int>& chars) {
  int total = 0;
  for (int c : chars) total += c;
  std::vector<Span> out;
  double at = span.start;
  int done = 0;
  for (int c : chars) {
    // Ends come from the running total, so neighbours share a boundary: 0 to 1 s over 1 and 3
    // characters splits at 0.25. If all counts are zero, the first part takes the whole span.
    done += c;
    const double next = total == 0 ? span.end : span.start + (span.end - span.start) * done / total;
    out.push_back({at, next});
    at = next;
  }
  return out;
}

}  // namespace pondrix::narration
