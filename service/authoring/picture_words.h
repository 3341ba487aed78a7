#pragma once
// The words Debian's text recogniser, tesseract, reads in a picture, with their boxes in
// the picture's pixels: what finds the lines of a page text given without their boxes.
// A picture taller than a page is read in overlapping tiles a page high, as tesseract
// misses whole lines of a picture five pages tall. The picture reaches tesseract as a
// file of plain pixels, made from what the app's own decoder decoded.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "narration/line_finder.h"
#include "narration/work_folder.h"

namespace pondrix::content {

struct TextRecogniser {
  std::filesystem::path tesseract;
};

// The Debian package, for a message to whoever lacks it.
inline constexpr std::string_view kRecogniserPackage = "tesseract-ocr";

// tesseract from PATH, or nullopt.
std::optional<TextRecogniser> find_text_recogniser();

// Ways of reading, each finding lines the others miss in some pictures: as one block of
// text, and as text scattered over the picture with a threshold that follows the
// light. The words of the first ones together place the lines; the others are asked,
// one after the other, only for lines they did not.
inline constexpr int kReadingWays = 4;
inline constexpr int kFirstReadingWays = 2;

// One picture (PNG or JPEG bytes that decode), decoded and cut into its tiles once, to
// be read in one way after another.
class PictureReader {
 public:
  // Throws std::runtime_error when the picture does not decode.
  PictureReader(const TextRecogniser& recogniser, std::string_view picture);

  // The words read one way. Throws std::runtime_error when tesseract fails.
  std::vector<narration::ReadWord> read(int way) const;

 private:
  TextRecogniser recogniser_;
  narration::WorkFolder work_;
  std::vector<int> tile_tops_;
};

// The words of tesseract's TSV output, moved down by `top` pixels.
std::vector<narration::ReadWord> words_of_tsv(std::string_view tsv, int top);

}  // namespace pondrix::content
