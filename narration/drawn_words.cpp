#include "narration/drawn_words.h"

#include <algorithm>
#include <cstddef>

namespace pondrix::narration {
namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t';
}

// Characters, not bytes, so that "é" takes as much room as "e".
int characters(const std::string& text, std::size_t from, std::size_t to) {
  int count = 0;
  for (std::size_t i = from; i < to; ++i)
    count += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
  return count;
}

}  // namespace

Passage words_of_line(const DrawnLine& line) {
  const std::string& text = line.text;
  const int total = characters(text, 0, text.size());
  Passage words;
  if (total == 0) return words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_space(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !is_space(text[i])) ++i;
    if (i == start) break;
    // Rounded edges of the word's share, so that neighbours meet without gaps or overlaps.
    const auto edge = [&](std::size_t at) {
      return line.box.x + (line.box.w * characters(text, 0, at) + total / 2) / total;
    };
    // Every word keeps at least one pixel of the line, however narrow the line.
    const int right = std::min(std::max(edge(i), edge(start) + 1), line.box.x + line.box.w);
    const int left = std::min(edge(start), right - 1);
    words.push_back({text.substr(start, i - start), {left, line.box.y, right - left, line.box.h}});
  }
  return words;
}

}  // namespace pondrix::narration
