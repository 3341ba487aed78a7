#include "platform/text_wrap.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace px {

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

bool is_continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The end of the character that starts at `at`, never past `end`; a broken sequence
// counts as characters of at most four bytes.
size_t character_end(std::string_view s, size_t at, size_t end) {
  size_t i = at + 1;
  while (i < end && i - at < 4 && is_continuation(s[i])) ++i;
  return i;
}

// The start of the last character of a non-empty line.
size_t last_character_start(const std::string& s) {
  size_t at = s.size() - 1;
  for (int back = 0; back < 3 && at > 0 && is_continuation(s[at]); ++back) --at;
  return at;
}

class LineBreaker {
 public:
  LineBreaker(std::string_view text, float width, int max_lines, const TextMeasure& measure)
      : text_(text),
        width_(width > 0 ? width : std::numeric_limits<float>::infinity()),
        max_lines_(std::max(1, max_lines)),
        measure_(measure) {}

  WrappedText run() {
    out_.lines.emplace_back();
    size_t p = 0;
    while (p < text_.size()) {
      if (text_[p] == '\n') {
        if (!start_line(p + 1)) break;
        ++p;
      } else if (is_blank(text_[p])) {
        ++p;
      } else {
        size_t end = p;
        while (end < text_.size() && text_[end] != '\n' && !is_blank(text_[end])) ++end;
        if (!place_word(p, end)) break;
        p = end;
      }
    }
    return std::move(out_);
  }

 private:
  bool fits(std::string_view line) const {
    return line.size() <= kMaxLineBytes &&
           (width_ == std::numeric_limits<float>::infinity() || measure_(line) <= width_);
  }

  // Opens the next line for the text from `rest` on; when the box is full, marks the
  // text as cut (if anything but blanks is left) and stops.
  bool start_line(size_t rest) {
    if (static_cast<int>(out_.lines.size()) < max_lines_) {
      out_.lines.emplace_back();
      return true;
    }
    bool left_over = std::any_of(text_.begin() + static_cast<std::ptrdiff_t>(rest), text_.end(),
                                 [](char c) { return c != '\n' && !is_blank(c); });
    if (left_over) cut();
    return false;
  }

  bool place_word(size_t begin, size_t end) {
    std::string& line = out_.lines.back();
    if (!line.empty()) {
      // The length test first, so that a huge word is never copied to be measured.
      if (line.size() + 1 + (end - begin) <= kMaxLineBytes) {
        std::string joined = line + ' ' + std::string(text_.substr(begin, end - begin));
        if (fits(joined)) {
          line = std::move(joined);
          return true;
        }
      }
      if (!start_line(begin)) return false;
    }
    return place_on_empty_line(begin, end);
  }

  // Puts the word on the empty current line, broken between characters where it is
  // wider than the box. The break is found by halving over the character ends within
  // one line's bytes, so a line costs a few measurements of at most one line's length.
  bool place_on_empty_line(size_t begin, size_t end) {
    size_t p = begin;
    std::vector<size_t> ends;
    while (true) {
      ends.clear();
      size_t window = std::min(end, p + kMaxLineBytes);
      for (size_t q = character_end(text_, p, end); q <= window; q = character_end(text_, q, end)) {
        ends.push_back(q);
        if (q == end) break;
      }
      if (ends.empty()) ends.push_back(character_end(text_, p, end));
      size_t lo = 0, hi = ends.size() - 1;  // ends[0] is taken even when it does not fit
      while (lo < hi) {
        size_t mid = lo + (hi - lo + 1) / 2;
        if (fits(text_.substr(p, ends[mid] - p)))
          lo = mid;
        else
          hi = mid - 1;
      }
      out_.lines.back() = std::string(text_.substr(p, ends[lo] - p));
      p = ends[lo];
      if (p >= end) return true;
      if (!start_line(p)) return false;
    }
  }

  // Ends the last line in the ellipsis, dropping characters until both fit.
  void cut() {
    std::string& last = out_.lines.back();
    while (!last.empty() && (is_blank(last.back()) || !fits(last + std::string(kEllipsis)))) {
      last.erase(last_character_start(last));
    }
    last += kEllipsis;
    out_.cut = true;
  }

  std::string_view text_;
  float width_;
  int max_lines_;
  const TextMeasure& measure_;
  WrappedText out_;
};

}  // namespace

WrappedText wrap_text(std::string_view text, float width, int max_lines,
                      const TextMeasure& measure) {
  return LineBreaker(text, width, max_lines, measure).run();
}

}  // namespace px
