#pragma once
// Breaks text into the lines of a wrapped text box. Captions come from outside (the
// index CSV, the open-questions reply) and may be any length, so the work is bounded
// by what the box can show: at most max_lines lines are made, the rest of the text is
// never measured, and a cut text ends in an ellipsis.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace px {

// The width a piece of text takes on one line, in the box's units.
using TextMeasure = std::function<float(std::string_view)>;

struct WrappedText {
  std::vector<std::string> lines;
  bool cut = false;  // text was left over; the last line ends in kEllipsis
};

inline constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026
// A line holds at most this many bytes even where its glyphs take no width, so that
// measuring one line stays cheap.
inline constexpr size_t kMaxLineBytes = 1024;

// Lines break at '\n' and between words (runs of blanks collapse to one space); a word
// wider than the box breaks between its characters. Every line fits `width` unless it
// is a single character (or the ellipsis alone) that is wider than the box. A width of
// 0 or less breaks lines only at '\n'.
WrappedText wrap_text(std::string_view text, float width, int max_lines,
                      const TextMeasure& measure);

}  // namespace px
