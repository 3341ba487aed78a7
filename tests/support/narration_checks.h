#pragma once
// What the read-along tests over real narration files share: the times at which a page's
// timing file says for sure which word is spoken, and where the marker must then lie over
// the picture as drawn. Written from the file format, apart from the app's own reader.

#include <filesystem>
#include <limits>
#include <optional>
#include <vector>

#include "tests/support/voice_timing_check.h"

namespace px::test {

struct PixelSize {
  int w = 0, h = 0;
};

// A PNG's size from its header; zero when the file is no PNG.
PixelSize png_size(const std::filesystem::path& file);

// A box in content units.
struct Bounds {
  double x = 0, y = 0, w = 0, h = 0;
};

// Where the marker must lie for `word`: the word's box carried from the picture's pixels
// to the picture as drawn, with the marker's 4 units to spare all round, kept on the picture.
Bounds marker_for(const VoiceWord& word, const Bounds& drawn, PixelSize pixels);

// More than one step of the frame clock: around a checked time the same word (or none)
// is spoken this long either side, so that the step cannot decide the answer.
inline constexpr int kFrameSlackMs = 40;

struct Checkpoint {
  int t = 0;                        // ms after the narration began
  const VoiceWord* word = nullptr;  // none: between words
};

// The middles of a few words spread over the page and of its longest pause, all before
// `before_ms`; each one a time at which exactly that word (or none) is spoken all through
// the slack. The words must outlive the checkpoints.
std::vector<Checkpoint> checkpoints(const std::vector<VoiceWord>& words,
                                    int before_ms = std::numeric_limits<int>::max());

}  // namespace px::test
