#include "narration/child_pace.h"

#include <algorithm>
#include <cctype>

namespace pondrix::narration {

bool ends_sentence(std::string_view token) {
  constexpr std::string_view kClosing = "\"')]";
  constexpr std::string_view kClosingQuote = "\u201d";  // ”
  constexpr std::string_view kEllipsis = "\u2026";
  for (;;) {
    if (!token.empty() && kClosing.find(token.back()) != std::string_view::npos) {
      token.remove_suffix(1);
    } else if (token.ends_with(kClosingQuote)) {
      token.remove_suffix(kClosingQuote.size());
    } else {
      break;
    }
  }
  if (token.ends_with(kEllipsis)) return true;
  return !token.empty() && std::string_view(".!?").find(token.back()) != std::string_view::npos;
}

bool is_counted_word(std::string_view token) {
  // Bytes of multi-byte letters (é, ü) count as letters too.
  return std::any_of(token.begin(), token.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return std::isalnum(byte) || byte >= 0x80;
  });
}

double child_pace_speed(double speed, int words, double speech_seconds, double pause_seconds) {
  // At the pace the page lasts words / pace, its speech that less the pauses.
  const double speech_at_pace = words * 60.0 / kChildWordsPerMinute - pause_seconds;
  if (words <= 0 || speech_seconds <= 0 || speech_at_pace <= 0) return 1.0;
  return std::clamp(speed * speech_seconds / speech_at_pace, kSlowestSpeed, 1.0);
}

}  // namespace pondrix::narration
