#pragma once

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "tools/picture_encoding/encode_png.h"
#include "tools/resgen/crayon.h"
#include "tools/resgen/layout_check.h"

namespace resgen {

// One picture being drawn: a transparent Cairo surface, its context and a crayon seeded from the
// picture's file name.
class Canvas {
 public:
  Canvas(int width, int height, std::string_view name);
  ~Canvas();
  // The destructor frees the raw Cairo pointers, so a copy would free them twice.
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  cairo_t* cr() const { return cr_; }
  Crayon& crayon() { return crayon_; }
  int width() const { return width_; }
  int height() const { return height_; }
  Box bounds() const { return {0, 0, static_cast<double>(width_), static_cast<double>(height_)}; }

  RgbaImage pixels() const;
  PictureLayout& layout() { return layout_; }
  const PictureLayout& layout() const { return layout_; }

 private:
  int width_;
  int height_;
  // Members are initialised in this order: the context needs the surface, and the crayon needs the
  // context.
  cairo_surface_t* surface_;
  cairo_t* cr_;
  Crayon crayon_;
  PictureLayout layout_;
};

// The picture's PNG bytes; throws when a loose encoding strays past its bound.
std::vector<std::uint8_t> encode_png(const Canvas& canvas, const PngEncoding& encoding);
void write_png(const Canvas& canvas, const std::filesystem::path& file,
               const PngEncoding& encoding);
void write_bytes(const std::filesystem::path& file, std::string_view bytes);
void write_jpeg(const Canvas& canvas, const std::filesystem::path& file, int quality = 80);

}  // namespace resgen
