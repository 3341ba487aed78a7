/*
 * Sets up the Cairo surface of one picture and later reads it back as plain RGBA bytes. Crayon and
 * layout record share the canvas's one context, so their order of construction matters: surface,
 * context, then the two that use it. Reading back flushes pending drawing first and leaves the
 * picture as it is.
 */
#include "tools/resgen/canvas.h"

#include <stdexcept>
#include <string>

namespace resgen {

Canvas::Canvas(int width, int height, std::string_view name)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)),
      crayon_(cr_, seed_of(name)),
      layout_(width, height, name) {
  layout_.attach(cr_);
  // Cairo returns an object in an error state, not null, and a context takes over its surface's
  // error, so this one check covers both.
  if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error("cannot create a " + std::to_string(width) + "x" +
                             std::to_string(height) + " surface");
  }
}

Canvas::~Canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

RgbaImage Canvas::pixels() const {
  cairo_surface_flush(surface_);
  RgbaImage out{width_, height_, {}};
  out.pixels.resize(static_cast<std::size_t>(width_) * height_ * 4);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  std::size_t o = 0;
  for (int y = 0; y < height_; ++y) {
    // Rows are found by Cairo's own stride, which is counted in bytes.
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < width_; ++x) {
      // Cairo keeps premultiplied ARGB in native words; files want straight RGBA.
      const std::uint32_t p = row[x];
      const unsigned a = p >> 24;
      // Half the alpha is added to round to nearest: colour 64 at alpha 128 gives (16320 + 64) /
      // 128 = 128. Alpha 0 would divide by zero and yields 0.
      const auto unmul = [a](unsigned c) {
        return static_cast<std::uint8_t>(a == 0 ? 0 : (c * 255 + a / 2) / a);
      };
      out.pixels[o++] = unmul((p >> 16) & 0xff);
      out.pixels[o++] = unmul((p >> 8) & 0xff);
      out.pixels[o++] = unmul(p & 0xff);
      out.pixels[o++] = static_cast<std::uint8_t>(a);
    }
  }
  return out;
}

}  // namespace resgen
