/*
 * Sets the first and last pager positions of a question, by looking for picture files when it is
 * built-in and from the stored count when it is downloaded.
 */
#include "reading/pondrix_range.h"

namespace pondrix {
namespace {

constexpr int kDownloadedFirstPosition = 2;

// With no first picture the count is 0, which makes an empty range.
int builtin_pondrix_count(const QuestionPictures& question, const px::Files& files) {
  int found = 0;
  while (found < kMaxBuiltinPondrixes) {
    const px::ImageSpec page = question.pondrix_page(found + 1);
    if (page.path.empty() || !files.exists(page.root, page.path)) break;
    ++found;
  }
  return found;
}

}  // namespace

PondrixRange pondrix_range(const QuestionPictures& question, const px::Files& files,
                           const AppState& state) {
  if (question.source() == PackageSource::builtin)
    return {.first = 1, .last = builtin_pondrix_count(question, files)};
  // A que_count of 8 gives positions 2 to 7.
  return {.first = kDownloadedFirstPosition, .last = state.que_count - 1};
}

}  // namespace pondrix
