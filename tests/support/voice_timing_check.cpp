/*
 * Parses a timing file strictly and stops at the first broken rule, returning its description
 * instead of the words. Whole-file checks come first; then each line is consumed from the left by
 * take_int(), and what remains is the word.
 */
#include "tests/support/voice_timing_check.h"

#include <charconv>

namespace px::test {
namespace {

constexpr std::size_t kMaxBytes = 64 * 1024;
constexpr std::size_t kMaxWords = 2000;

// Takes one number and the single space after it. from_chars skips no blanks and accepts no plus
// sign, so a doubled space fails too.
bool take_int(std::string_view& line, int& value) {
  const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
  if (error != std::errc() || end == line.data() || end == line.data() + line.size() ||
      *end != ' ' || line.front() == '-') {
    return false;
  }
  line.remove_prefix(static_cast<std::size_t>(end - line.data()) + 1);
  return true;
}

bool has_control(std::string_view word) {
  for (char c : word) {
    // The cast keeps bytes from 0x80 up, as in UTF-8 words, from counting as negative and so as
    // controls.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  }
  return false;
}

}  // namespace

std::variant<std::vector<VoiceWord>, std::string> read_voice_timing(std::string_view text,
                                                                    int picture_width,
                                                                    int picture_height) {
  if (text.size() > kMaxBytes) return std::string("longer than 64 KiB");
  if (!text.starts_with("pondrix-voice 1\n")) return std::string("no header line");
  // This guarantees that the search for a line end in the loop succeeds.
  if (!text.ends_with('\n')) return std::string("the last line has no line end");
  text.remove_prefix(16);
  std::vector<VoiceWord> words;
  int line_number = 1;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    const std::string at = "line " + std::to_string(++line_number) + ": ";
    VoiceWord w;
    if (!take_int(line, w.start_ms) || !take_int(line, w.end_ms) || !take_int(line, w.x) ||
        !take_int(line, w.y) || !take_int(line, w.w) || !take_int(line, w.h)) {
      return at + "not six whole numbers and a word";
    }
    w.word = std::string(line);
    if (w.word.empty() || has_control(w.word)) return at + "no word, or a control character";
    if (w.start_ms > w.end_ms) return at + "ends before it starts";
    // Equal starts and overlapping words are allowed; only a step back is refused.
    if (!words.empty() && w.start_ms < words.back().start_ms) return at + "starts earlier";
    if (w.w <= 0 || w.h <= 0 || w.x + w.w > picture_width || w.y + w.h > picture_height) {
      return at + "the box leaves the picture";
    }
    words.push_back(std::move(w));
    // Word 2000 is still accepted, the 2001st is not.
    if (words.size() > kMaxWords) return std::string("more than 2000 words");
  }
  if (words.empty()) return std::string("no word");
  return words;
}

}  // namespace px::test
