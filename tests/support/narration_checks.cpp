/*
 * Works out at which times a page's timed words leave no doubt about what is spoken, and where the
 * marker has to be drawn then. checkpoints() proposes the middles of words and pauses, and
 * steady_word() accepts or rejects each. png_size() supplies the pixel size that marker_for()
 * needs to scale a word's box onto the drawn picture.
 */
#include "tests/support/narration_checks.h"

#include <algorithm>
#include <fstream>
#include <string>

namespace px::test {
namespace {

constexpr double kMarkerSpare = 4;
constexpr std::size_t kCheckedWords = 5;

// The one word whose [start, end) holds t, or none; nothing when that changes within the
// slack around t or two words are spoken at once.
std::optional<const VoiceWord*> steady_word(const std::vector<VoiceWord>& words, int t) {
  // An empty optional means undecided, one holding nullptr means steady silence. Callers compare
  // the optional itself, so undecided equals neither a word nor nullptr.
  std::optional<const VoiceWord*> steady;
  for (int at : {t - kFrameSlackMs, t, t + kFrameSlackMs}) {
    const VoiceWord* spoken = nullptr;
    int count = 0;
    for (const VoiceWord& w : words) {
      if (w.start_ms <= at && at < w.end_ms) {
        spoken = &w;
        ++count;
      }
    }
    if (count > 1 || (steady && *steady != spoken)) return std::nullopt;
    steady = spoken;
  }
  return steady;
}

}  // namespace

PixelSize png_size(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char header[24] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  // The 24 bytes reach through the width at 16 and the height at 20. A missing or shorter file
  // leaves the stream failed and gives zeros.
  if (!in || std::string(reinterpret_cast<const char*>(header + 12), 4) != "IHDR") return {};
  auto number = [&header](int at) {
    return static_cast<int>(header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 |
                            header[at + 3]);
  };
  return {number(16), number(20)};
}

Bounds marker_for(const VoiceWord& word, const Bounds& drawn, PixelSize pixels) {
  // With 800 pixels drawn 400 units wide at x 0, a word at x 100 and 60 wide gets left 46 and
  // right 84. Neither pixel dimension may be zero.
  const double per_x = drawn.w / pixels.w, per_y = drawn.h / pixels.h;
  const double left = std::max(drawn.x, drawn.x + word.x * per_x - kMarkerSpare);
  const double top = std::max(drawn.y, drawn.y + word.y * per_y - kMarkerSpare);
  const double right =
      std::min(drawn.x + drawn.w, drawn.x + (word.x + word.w) * per_x + kMarkerSpare);
  const double bottom =
      std::min(drawn.y + drawn.h, drawn.y + (word.y + word.h) * per_y + kMarkerSpare);
  return {left, top, right - left, bottom - top};
}

std::vector<Checkpoint> checkpoints(const std::vector<VoiceWord>& words, int before_ms) {
  std::vector<Checkpoint> out;
  for (std::size_t i = 0; i < kCheckedWords; ++i) {
    // From each fifth of the words on, the first that can be checked.
    for (std::size_t at = i * words.size() / kCheckedWords; at < words.size(); ++at) {
      const VoiceWord& w = words[at];
      const int middle = (w.start_ms + w.end_ms) / 2;
      if (middle >= before_ms) break;
      if (steady_word(words, middle) == &w) {
        // Searches start at rising positions, so a word found twice can only be the last one
        // added.
        if (out.empty() || out.back().word != &w) out.push_back({middle, &w});
        break;
      }
    }
  }
  std::optional<int> pause;
  int longest = 0;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const int middle = (words[i - 1].end_ms + words[i].start_ms) / 2;
    const int length = words[i].start_ms - words[i - 1].end_ms;
    // A gap of 80 ms fails because the sample 40 ms after its middle meets the next word's start;
    // 81 ms passes. Equal gaps keep the earlier one.
    if (middle < before_ms && length > longest && steady_word(words, middle) == nullptr) {
      pause = middle;
      longest = length;
    }
  }
  if (pause) out.push_back({*pause, nullptr});
  std::sort(out.begin(), out.end(),
            [](const Checkpoint& a, const Checkpoint& b) { return a.t < b.t; });
  return out;
}

}  // namespace px::test
