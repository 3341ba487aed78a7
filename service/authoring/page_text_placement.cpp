/*
 * Gives page text lines that came without a box the place of their words in the page's picture.
 * Several threads share out the pages; for each page the picture is read in one way after another
 * until every line has a box or the ways run out. Boxes found are noted in the page's found list,
 * and lines still without one become problems that ask the author for a box.
 */
#include "service/authoring/page_text_placement.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>

#include "service/authoring/bounded_file.h"
#include "service/authoring/picture_rules.h"

namespace pondrix::content {
namespace {

// tesseract takes a processor of its own; a few at once hide its start-up.
constexpr unsigned kMaxReaders = 4;

int centre_y(const narration::WordBox& box) {
  return box.y + box.h / 2;
}

std::string box_text(const narration::WordBox& box) {
  return std::to_string(box.x) + " " + std::to_string(box.y) + " " + std::to_string(box.w) + " " +
         std::to_string(box.h);
}

// The lines around line i that have their boxes: the nearest before and after it.
std::optional<int> row_before(const std::vector<PageLine>& lines, size_t i) {
  // The test comes before the decrement, so for i = 0 the body is not entered and the unsigned k
  // is never used after wrapping.
  for (size_t k = i; k-- > 0;) {
    if (lines[k].box) return centre_y(*lines[k].box);
  }
  return std::nullopt;
}

std::optional<int> row_after(const std::vector<PageLine>& lines, size_t i) {
  for (size_t k = i + 1; k < lines.size(); ++k) {
    if (lines[k].box) return centre_y(*lines[k].box);
  }
  return std::nullopt;
}

// Finds what it can of the lines still without a box; true when none is left.
bool find_missing(narration::LineFinder& finder, PageToPlace& page) {
  bool all = true;
  for (size_t i = 0; i < page.lines.size(); ++i) {
    PageLine& line = page.lines[i];
    if (line.box) continue;
    line.box = finder.find(line.text, row_before(page.lines, i), row_after(page.lines, i));
    if (!line.box) {
      all = false;
      continue;
    }
    page.found.push_back(page.text_file.generic_string() + ": line " + std::to_string(line.number) +
                         ": found at " + box_text(*line.box));
  }
  return all;
}

void place(PageToPlace& page, const TextRecogniser& recogniser) {
  auto bytes = read_bounded_file(page.picture, kMaxPictureBytes);
  const std::string* picture = std::get_if<std::string>(&bytes);
  const std::string where = page.text_file.generic_string() + ": ";
  if (!picture) {
    page.problems.push_back(where + "cannot read " + page.rule.picture);
    return;
  }
  try {
    narration::LineFinder finder(static_cast<int>(page.rule.width),
                                 static_cast<int>(page.rule.height));
    const PictureReader reader(recogniser, *picture);
    // The words inside the boxes given or found are no other line's.
    const auto read = [&](int way) {
      // Taking is repeated after each reading, since the new words may lie in boxes that already
      // belong to a line.
      finder.add_words(reader.read(way));
      for (const PageLine& line : page.lines) {
        if (line.box) finder.take(*line.box);
      }
    };
    for (int way = 0; way < kFirstReadingWays; ++way) read(way);
    // find_missing stands first in the condition so that it also runs after the last way has been
    // read.
    for (int way = kFirstReadingWays; !find_missing(finder, page) && way < kReadingWays; ++way)
      read(way);
  } catch (const std::exception& e) {
    page.problems.push_back(where + "cannot read the words of " + page.rule.picture + ": " +
                            e.what());
    return;
  }
  for (const PageLine& line : page.lines) {
    if (line.box) continue;
    page.problems.push_back(where + "line " + std::to_string(line.number) + ": cannot find \"" +
                            line.text + "\" in " + page.rule.picture +
                            " below the lines before it; give its box (\"<x> <y> <w> <h> " +
                            line.text + "\")");
  }
}

}  // namespace

void place_page_lines(std::vector<PageToPlace>& pages, const TextRecogniser& recogniser) {
  std::atomic<size_t> next{0};
  const auto work = [&] {
    // The atomic counter gives each index to one thread, so a page is changed without a lock.
    for (size_t i = next++; i < pages.size(); i = next++) place(pages[i], recogniser);
  };
  // hardware_concurrency may return 0, which the clamp raises to 1.
  const unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxReaders);
  std::vector<std::thread> readers;
  // Starts at 1 because the calling thread works too: two pages and a count of 4 start one extra
  // thread.
  for (unsigned i = 1; i < std::min<size_t>(count, pages.size()); ++i) readers.emplace_back(work);
  work();
  for (std::thread& t : readers) t.join();
}

}  // namespace pondrix::content
