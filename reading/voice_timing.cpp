#include "reading/voice_timing.h"

#include <charconv>

namespace pondrix {
namespace {

constexpr std::string_view kHeader = "pondrix-voice 1";
// Nine digits hold more than a day in milliseconds and any picture side, and keep
// every sum below in range.
constexpr size_t kMaxDigits = 9;

// Takes one decimal number and the single space after it off the front of `line`.
bool take_number(std::string_view& line, int64_t& out) {
  size_t digits = 0;
  while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') digits++;
  if (digits == 0 || digits > kMaxDigits || digits >= line.size() || line[digits] != ' ')
    return false;
  std::from_chars(line.data(), line.data() + digits, out);
  line.remove_prefix(digits + 1);
  return true;
}

// The length of the UTF-8 sequence starting with `lead`, 0 for a byte no sequence
// starts with.
size_t sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF) without
// control characters; tabs are controls too.
bool printable_utf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto lead = static_cast<unsigned char>(s[i]);
    const size_t n = sequence_length(lead);
    if (n == 0 || i + n > s.size()) return false;
    if (n == 1 && (lead < 0x20 || lead == 0x7F)) return false;
    for (size_t k = 1; k < n; k++)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    if (n > 1) {
      const auto second = static_cast<unsigned char>(s[i + 1]);
      if (lead == 0xE0 && second < 0xA0) return false;
      if (lead == 0xED && second > 0x9F) return false;
      if (lead == 0xF0 && second < 0x90) return false;
      if (lead == 0xF4 && second > 0x8F) return false;
      if (lead == 0xC2 && second < 0xA0) return false;  // C1 controls
    }
    i += n;
  }
  return true;
}

std::optional<SpokenWord> read_word_line(std::string_view line, PixelSize picture) {
  SpokenWord word;
  for (int64_t* field : {&word.start_ms, &word.end_ms, &word.x, &word.y, &word.w, &word.h})
    if (!take_number(line, *field)) return std::nullopt;
  if (word.start_ms > word.end_ms || word.w <= 0 || word.h <= 0) return std::nullopt;
  if (word.x + word.w > picture.w || word.y + word.h > picture.h) return std::nullopt;
  if (line.empty() || line.front() == ' ' || !printable_utf8(line)) return std::nullopt;
  word.text = std::string(line);
  return word;
}

}  // namespace

std::optional<std::vector<SpokenWord>> read_voice_timing(std::string_view text, PixelSize picture) {
  if (text.size() > kMaxVoiceTimingBytes) return std::nullopt;
  // The last line may end without its line feed; a blank line anywhere else is refused.
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  std::vector<SpokenWord> words;
  bool header = true;
  while (true) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    if (header) {
      if (line != kHeader) return std::nullopt;
      header = false;
    } else {
      auto word = read_word_line(line, picture);
      if (!word || words.size() == kMaxVoiceWords) return std::nullopt;
      if (!words.empty() && word->start_ms < words.back().start_ms) return std::nullopt;
      words.push_back(std::move(*word));
    }
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  if (words.empty()) return std::nullopt;
  return words;
}

}  // namespace pondrix
