// Any bytes as an author's page text, for the picture the first byte picks. Besides not
// failing, a page text that is accepted must give words the narration can use: each a
// piece of text without white space or control characters, its box inside the picture, and
// no more words than a timing file may carry. Lines given without a box are found in the
// picture later; the words of those given with one are checked here.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "service/authoring/page_text_rules.h"

namespace {

bool usable(const pondrix::narration::DrawnWord& w, const pondrix::content::PageTextRule& rule) {
  for (char c : w.text) {
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) return false;
  }
  return !w.text.empty() && w.box.x >= 0 && w.box.y >= 0 && w.box.w > 0 && w.box.h > 0 &&
         w.box.x + w.box.w <= static_cast<int>(rule.width) &&
         w.box.y + w.box.h <= static_cast<int>(rule.height);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const auto rules = pondrix::content::page_text_rules();
  if (size == 0) return 0;
  const auto& rule = rules[data[0] % rules.size()];
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const auto check = pondrix::content::check_page_text(text, rule);
  if (!check.problems.empty()) return 0;
  std::size_t words = 0;
  if (check.lines.empty()) std::abort();
  std::vector<pondrix::content::PageLine> boxed;
  for (const auto& line : check.lines) {
    if (line.box) boxed.push_back(line);
  }
  for (const auto& passage : pondrix::content::passages_of(boxed)) {
    if (passage.empty()) std::abort();
    for (const auto& word : passage) {
      if (!usable(word, rule)) std::abort();
      ++words;
    }
  }
  if (words > pondrix::content::kMaxPageTextWords) std::abort();
  return 0;
}
