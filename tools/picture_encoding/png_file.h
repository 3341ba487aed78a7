#pragma once

#include <cstdint>
#include <vector>

#include "tools/picture_encoding/quantize.h"

namespace resgen {

// The bytes of a PNG file, unfiltered, each deflated as tightly as libdeflate can.
// A palette PNG lists only the entries its pixels use and ends its transparency table at the
// last entry that is not opaque; an opaque picture has none.
std::vector<std::uint8_t> palette_png(const PalettedImage& image);
std::vector<std::uint8_t> truecolour_png(const RgbaImage& image);

}  // namespace resgen
