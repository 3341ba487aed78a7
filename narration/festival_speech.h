#pragma once
// Festival run once over the parts of a page, each spoken into a sound of its own at one
// speed, and what it says of each: the sound's length and rate, and when each of the part's
// tokens is spoken in it.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "narration/spoken_tokens.h"

namespace pondrix::narration {

struct SpokenPart {
  std::filesystem::path sound;  // a WAV file at festival's own rate
  long samples = 0;
  long rate = 0;
  std::vector<Span> tokens;  // one for each of the part's tokens
  Span words;                // from its first spoken word's start to its last one's end
};

// Speaks `parts` in the work folder `folder` at `speed` (1 the voice's own, below 1 slower)
// with the festival program at `festival`. Throws std::runtime_error when festival fails or
// writes what it should not.
std::vector<SpokenPart> speak_parts(const std::filesystem::path& festival,
                                    const std::filesystem::path& folder,
                                    const std::vector<std::vector<Token>>& parts, double speed);

}  // namespace pondrix::narration
