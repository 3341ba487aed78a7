#pragma once
// The timing file beside a page's narration, `<stem>_voice.txt`: which word is spoken
// when, and where it is drawn on the page's picture.
//
//   pondrix-voice 1
//   <start_ms> <end_ms> <x> <y> <w> <h> <word>
//
// One line a word in speaking order, LF line ends. Times are whole milliseconds from
// the start of the sound, start times never decrease and a word ends no earlier than it
// starts. The box is in the picture's own pixels and lies inside it. The file comes with
// downloaded archives, so anything else refuses the whole file: a page then has no
// narration at all.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pondrix {

inline constexpr size_t kMaxVoiceTimingBytes = 64 * 1024;
inline constexpr size_t kMaxVoiceWords = 2000;

struct SpokenWord {
  int64_t start_ms = 0, end_ms = 0;  // spoken during [start, end)
  int64_t x = 0, y = 0, w = 0, h = 0;
  std::string text;  // as drawn, punctuation included
};

struct PixelSize {
  int64_t w = 0, h = 0;
};

// The words of a timing file for a picture of `picture` pixels; nothing when the file
// breaks any rule above or holds no word.
std::optional<std::vector<SpokenWord>> read_voice_timing(std::string_view text, PixelSize picture);

}  // namespace pondrix
