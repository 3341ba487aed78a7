/*
 * Turns the spoken text recorded in a canvas's layout into narration files or an author's page
 * text, and loose words into an MP3. The text must be drawn first, since passages are read from
 * the layout in their stored order. Both speaking paths share one lookup of the external tools;
 * page text needs none.
 */
#include "tools/resgen/page_voice.h"

#include <stdexcept>
#include <string>

#include "narration/narrator.h"

namespace resgen {

namespace {

namespace narration = pondrix::narration;

// The lookup runs on first use and its result is kept, so once it has found nothing, each later
// call throws again.
const narration::NarrationTools& tools() {
  static const std::optional<narration::NarrationTools> found = narration::find_narration_tools();
  if (!found) {
    throw std::runtime_error("narration needs festival, sox and lame: install " +
                             std::string(narration::kNarrationPackages));
  }
  return *found;
}

}  // namespace

void write_narration(const Canvas& canvas, const std::filesystem::path& stem) {
  std::vector<narration::Passage> passages;
  for (const SpokenText& spoken : canvas.layout().spoken()) passages.push_back(spoken.words);
  const narration::PageNarration voice = narration::narrate_page(tools(), passages);
  // The endings are appended, so a dot inside the stem stays.
  write_bytes(stem.string() + ".mp3", voice.mp3);
  write_bytes(stem.string() + ".txt", voice.timing);
}

void write_spoken_words(const std::string& words, const std::filesystem::path& file) {
  // Heard, not read along: the words need a box only for the narrator.
  const narration::Passage passage = narration::words_of_line({{0, 0, 400, 40}, words});
  write_bytes(file, narration::narrate_page(tools(), {passage}).mp3);
}

void write_page_text(const Canvas& canvas, const std::filesystem::path& file, bool boxes) {
  std::string text;
  for (const SpokenText& spoken : canvas.layout().spoken()) {
    // The blank line goes before a passage, so none trails: without boxes, one-line passages A and
    // B give A, a blank line, B.
    if (!text.empty()) text += '\n';
    for (const narration::DrawnLine& line : spoken.lines) {
      if (boxes) {
        text += std::to_string(line.box.x) + ' ' + std::to_string(line.box.y) + ' ' +
                std::to_string(line.box.w) + ' ' + std::to_string(line.box.h) + ' ';
      }
      text += line.text + '\n';
    }
  }
  write_bytes(file, text);
}

}  // namespace resgen
