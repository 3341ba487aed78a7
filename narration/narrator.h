#pragma once
// Narrates one page: festival speaks its sentences with the us-slt voice at a small child's
// pace (child_pace.h), sox joins them with a clear pause between them, resamples and brings
// the sound to the app's one loudness (voice_level.h), lame encodes mono MP3 at a speech
// bitrate; the timing file gives every drawn word its time in that audio. Made offline, never
// on a device, and the same bytes every time.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "narration/drawn_words.h"

namespace pondrix::narration {

struct NarrationTools {
  std::filesystem::path festival;
  std::filesystem::path sox;
  std::filesystem::path lame;
};

// The Debian packages narration needs, for a message to whoever lacks them.
inline constexpr std::string_view kNarrationPackages = "festival festvox-us-slt-hts sox lame";

// The programs from PATH, or nullopt when one of them is missing.
std::optional<NarrationTools> find_narration_tools();

struct PageNarration {
  std::string mp3;     // <stem>_voice.mp3
  std::string timing;  // <stem>_voice.txt
};

// Throws std::runtime_error when a program fails or the timing file would pass its bounds.
PageNarration narrate_page(const NarrationTools& tools, const std::vector<Passage>& passages);

}  // namespace pondrix::narration
