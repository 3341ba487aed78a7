#pragma once
// The timing file beside a page's narration:
//
//   pondrix-voice 1
//   <start_ms> <end_ms> <x> <y> <w> <h> <word>
//
// one line per spoken word in speaking order, times in whole milliseconds from the start of
// the audio, the box in the picture's own pixels.

#include <cstddef>
#include <string>
#include <vector>

#include "narration/drawn_words.h"

namespace pondrix::narration {

inline constexpr std::size_t kMaxTimedWords = 2000;
inline constexpr std::size_t kMaxTimingBytes = 64 * 1024;

struct TimedWord {
  int start_ms = 0;
  int end_ms = 0;
  WordBox box;
  std::string text;
};

std::string format_voice_timing(const std::vector<TimedWord>& words);

}  // namespace pondrix::narration
