// Any caption through the wrapping of a text box. The first two bytes pick the box's
// width and how many lines it shows; the rest is the caption. The measure is a made-up
// font whose widths depend on the character and, like kerning, on its neighbour, so
// that a line's width is not the sum of its words'. Every run checks that the lines
// stay within the box (count, width, bytes), that what is shown is the caption's start
// in order, and that a cut caption, and only a cut one, ends in the ellipsis.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/text_wrap.h"

namespace {

float made_up_width(std::string_view s) {
  float w = 0;
  unsigned char before = 0;
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    if ((c & 0xC0) != 0x80) w += 4 + static_cast<float>(c % 13);  // one per character
    if (before == 'A' && c == 'V') w -= 3;                        // a kerned pair
    before = c;
  }
  return w;
}

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string without_blanks(std::string_view s) {
  std::string out;
  for (char c : s)
    if (!is_blank(c)) out += c;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const float width = static_cast<float>(data[0]) * 4;
  const int max_lines = data[1] % 8 + 1;
  std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);

  px::WrappedText wrapped = px::wrap_text(text, width, max_lines, made_up_width);
  if (wrapped.lines.empty() || static_cast<int>(wrapped.lines.size()) > max_lines) std::abort();

  std::string shown;
  for (size_t i = 0; i < wrapped.lines.size(); ++i) {
    std::string_view line = wrapped.lines[i];
    if (line.size() > px::kMaxLineBytes + px::kEllipsis.size()) std::abort();
    bool last = i + 1 == wrapped.lines.size();
    if (last && wrapped.cut) {
      if (!line.ends_with(px::kEllipsis)) std::abort();
      // Only a lone ellipsis may be wider than the box.
      if (line != px::kEllipsis && width > 0 && made_up_width(line) > width) std::abort();
      line.remove_suffix(px::kEllipsis.size());
    } else if (width > 0 && made_up_width(line) > width && line.size() > 4) {
      // Only a single character (at most four bytes) may be wider than the box.
      std::abort();
    }
    shown += line;
  }
  const std::string all = without_blanks(text), visible = without_blanks(shown);
  if (all.compare(0, visible.size(), visible) != 0) std::abort();
  if (wrapped.cut != (visible.size() < all.size())) std::abort();
  return 0;
}
