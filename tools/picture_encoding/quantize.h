#pragma once

#include <cstdint>
#include <vector>

namespace resgen {

// Straight (not premultiplied) RGBA pixels, one byte per channel.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4
};

struct PalettedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> palette;  // entries * 4 bytes, RGBA
  std::vector<std::uint8_t> indices;  // one palette index per pixel
};

// Reduces the picture to at most 256 colours by weighted median cut over its distinct colours.
// Crayon art has few distinct colours, so the loss is small and the files shrink several times.
PalettedImage quantize(const RgbaImage& image);

// The picture's pixels, each its palette entry's colour.
RgbaImage colours_of(const PalettedImage& image);

}  // namespace resgen
