#pragma once
// How fast a page is read aloud, from its timing file alone: words a minute from the first
// word's start to the last word's end, and the pauses after the words that end a sentence.
// A word is a drawn piece that holds a letter or a digit (a lone "?" is none); a piece that
// ends in a hyphen goes on in the next one and is not counted apart.

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>
#include <vector>

#include "tests/support/voice_timing_check.h"

namespace px::test {

// The pace a small child can follow, and the pause that tells one sentence from the next.
inline constexpr double kChildPaceFrom = 110, kChildPaceTo = 140;
inline constexpr int kClearSentencePauseMs = 500;

inline bool counts_as_word(std::string_view piece) {
  if (piece.ends_with("-")) return false;
  return std::any_of(piece.begin(), piece.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80;
  });
}

inline bool ends_a_sentence(std::string_view piece) {
  while (!piece.empty() && std::string_view("\"')").find(piece.back()) != std::string_view::npos)
    piece.remove_suffix(1);
  return !piece.empty() && std::string_view(".!?").find(piece.back()) != std::string_view::npos;
}

inline double words_a_minute(const std::vector<VoiceWord>& words) {
  if (words.empty() || words.back().end_ms <= words.front().start_ms) return 0;
  const auto counted = std::count_if(words.begin(), words.end(),
                                     [](const VoiceWord& w) { return counts_as_word(w.word); });
  return static_cast<double>(counted) * 60000.0 / (words.back().end_ms - words.front().start_ms);
}

// The shortest pause after a sentence's last word (a "?" on its own ends the word before
// it); none when the page is one sentence.
inline std::optional<int> shortest_sentence_pause_ms(const std::vector<VoiceWord>& words) {
  std::optional<int> shortest;
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    if (!ends_a_sentence(words[i].word) || !counts_as_word(words[i + 1].word)) continue;
    const int pause = words[i + 1].start_ms - words[i].end_ms;
    shortest = std::min(shortest.value_or(pause), pause);
  }
  return shortest;
}

}  // namespace px::test
