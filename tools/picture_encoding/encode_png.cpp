/*
 * Writes a picture as straight RGBA or as a palette PNG, loosening the palette indices first when
 * the textured bound is positive.
 */
#include "tools/picture_encoding/encode_png.h"

#include "tools/picture_encoding/loosen_indices.h"
#include "tools/picture_encoding/png_file.h"

namespace resgen {

EncodedPng encode_png(const RgbaImage& image, const PngEncoding& encoding) {
  if (!encoding.palette) return {truecolour_png(image), {}};
  PalettedImage paletted = quantize(image);
  if (encoding.loss.textured <= 0) return {palette_png(paletted), {}};
  // Copied first, because loosening overwrites the indices it is compared with.
  const RgbaImage quantized = colours_of(paletted);
  loosen_for_deflate(paletted, encoding.loss);
  return {palette_png(paletted), compare_as_drawn(quantized, colours_of(paletted))};
}

}  // namespace resgen
