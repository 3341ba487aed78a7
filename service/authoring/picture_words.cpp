#include "service/authoring/picture_words.h"

#include <SDL_surface.h>

#include <charconv>
#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "narration/child_program.h"
#include "platform/picture_decoder.h"

namespace pondrix::content {
namespace {

namespace fs = std::filesystem;

constexpr int kTileHeight = 1024;
constexpr int kTileStep = 768;  // a line cut by one tile's edge is whole in the next
constexpr std::chrono::seconds kReadingLimit{120};

struct ReadingWay {
  const char* page_layout;  // tesseract's --psm
  const char* threshold;    // its thresholding_method
};

// A block of text with the global threshold; text scattered over the picture with
// Sauvola's threshold, which reads light and hatched letters; then, for what is left, the
// scattered text with the global threshold and with an adaptive Otsu threshold.
constexpr ReadingWay kWays[kReadingWays] = {{"6", "0"}, {"11", "2"}, {"11", "0"}, {"11", "1"}};

using SurfacePtr = px::SurfacePtr;

// A band of the picture as a binary PPM, which tesseract reads without a codec of ours.
void write_tile(const SDL_Surface& rgb, int top, int height, const fs::path& file) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << "P6\n" << rgb.w << ' ' << height << "\n255\n";
  const auto* pixels = static_cast<const char*>(rgb.pixels);
  for (int y = top; y < top + height; ++y) out.write(pixels + y * rgb.pitch, rgb.w * 3);
  if (!out) throw std::runtime_error("cannot write a picture for the text recogniser");
}

std::string tile_name(int top) {
  return "tile" + std::to_string(top) + ".ppm";
}

std::string read_output(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t at = 0;
  for (size_t tab = line.find('\t'); tab != std::string_view::npos; tab = line.find('\t', at)) {
    fields.push_back(line.substr(at, tab - at));
    at = tab + 1;
  }
  fields.push_back(line.substr(at));
  return fields;
}

std::optional<int> whole_number(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The picture's pixels over white, as tesseract itself would lay a transparent picture
// before it reads it: the letters keep the contrast they have over a page.
SurfacePtr on_white(std::string_view picture) {
  px::DecodedPicture decoded = px::decode_picture(picture);
  if (!decoded.surface) throw std::runtime_error("the picture " + decoded.problem);
  const SurfacePtr rgba(SDL_ConvertSurfaceFormat(decoded.surface.get(), SDL_PIXELFORMAT_RGBA32, 0));
  SurfacePtr rgb(SDL_CreateRGBSurfaceWithFormat(0, rgba ? rgba->w : 0, rgba ? rgba->h : 0, 24,
                                                SDL_PIXELFORMAT_RGB24));
  if (!rgba || !rgb || SDL_FillRect(rgb.get(), nullptr, SDL_MapRGB(rgb->format, 255, 255, 255)) ||
      SDL_SetSurfaceBlendMode(rgba.get(), SDL_BLENDMODE_BLEND) ||
      SDL_BlitSurface(rgba.get(), nullptr, rgb.get(), nullptr)) {
    throw std::runtime_error("the picture cannot be laid out for the text recogniser");
  }
  return rgb;
}

}  // namespace

std::optional<TextRecogniser> find_text_recogniser() {
  const std::optional<fs::path> tesseract = narration::find_program("tesseract");
  if (!tesseract) return std::nullopt;
  return TextRecogniser{*tesseract};
}

// Columns: level page block paragraph line word left top width height confidence text;
// level 5 is a word. A word without a confidence (-1) is a gap tesseract left.
std::vector<narration::ReadWord> words_of_tsv(std::string_view tsv, int top) {
  std::vector<narration::ReadWord> words;
  size_t at = 0;
  while (at < tsv.size()) {
    const size_t end = std::min(tsv.find('\n', at), tsv.size());
    const std::vector<std::string_view> f = fields_of(tsv.substr(at, end - at));
    at = end + 1;
    if (f.size() < 12 || f[0] != "5" || f[10].starts_with("-")) continue;
    const auto x = whole_number(f[6]), y = whole_number(f[7]), w = whole_number(f[8]),
               h = whole_number(f[9]);
    if (!x || !y || !w || !h || f[11].empty()) continue;
    std::string_view text = f[11];
    if (text.ends_with('\r')) text.remove_suffix(1);
    words.push_back({std::string(text), {*x, *y + top, *w, *h}});
  }
  return words;
}

PictureReader::PictureReader(const TextRecogniser& recogniser, std::string_view picture)
    : recogniser_(recogniser), work_("reading") {
  const SurfacePtr rgb = on_white(picture);
  for (int top = 0;; top += kTileStep) {
    const int height = std::min(kTileHeight, rgb->h - top);
    write_tile(*rgb, top, height, work_.path() / tile_name(top));
    tile_tops_.push_back(top);
    if (top + height >= rgb->h) break;
  }
}

std::vector<narration::ReadWord> PictureReader::read(int way) const {
  const ReadingWay& how = kWays[way];
  std::vector<narration::ReadWord> words;
  for (int top : tile_tops_) {
    // One processor for each tesseract: a few pages are read at once.
    const narration::ProgramRun run = narration::run_program(
        {recogniser_.tesseract.string(), tile_name(top), "stdout", "--psm", how.page_layout, "-c",
         std::string("thresholding_method=") + how.threshold, "tsv"},
        work_.path(), kReadingLimit, {"OMP_THREAD_LIMIT=1"});
    if (run.exit_code != 0) throw std::runtime_error("tesseract failed: " + run.messages);
    const std::vector<narration::ReadWord> read =
        words_of_tsv(read_output(work_.path() / "program.out"), top);
    words.insert(words.end(), read.begin(), read.end());
  }
  return words;
}

}  // namespace pondrix::content
