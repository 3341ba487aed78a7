#pragma once

#include <cstdint>
#include <vector>

#include "tools/picture_encoding/error_bound.h"
#include "tools/picture_encoding/picture_difference.h"
#include "tools/picture_encoding/quantize.h"

namespace resgen {

// How a picture is kept as a PNG: straight RGBA, or at most 256 colours that may then stray
// from the picture's quantized colours by at most `loss` (none by default).
struct PngEncoding {
  bool palette = true;
  ErrorBound loss{};
};

inline constexpr PngEncoding kTruecolour{false, {}};
inline constexpr PngEncoding kExactPalette{true, {}};
// The app's own pictures: a change of up to 8 steps (3 %) on a pixel in hatching or on a
// stroke's edge does not show at the size the screens draw them; an even wash stays as it is.
// It makes the hatched pages less than half what they weighed.
inline constexpr PngEncoding kLoosePalette{true, {8, 0}};

struct EncodedPng {
  std::vector<std::uint8_t> bytes;
  PictureDifference change;  // from the quantized picture; nothing for straight RGBA
};

EncodedPng encode_png(const RgbaImage& image, const PngEncoding& encoding);

}  // namespace resgen
