/*
 * Decodes a picture into memory and measures its colours over rectangles. Pixels::load brings the
 * surface to four bytes per pixel, packed without row padding; at reads one pixel of that buffer,
 * and count and mean go through at. Coordinates are not checked against the picture, so callers
 * keep them inside width and height.
 */
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

namespace resource_tests {

struct Rgba {
  int r = 0, g = 0, b = 0, a = 0;
  int brightest() const { return std::max(r, std::max(g, b)); }
  int darkest() const { return std::min(r, std::min(g, b)); }
};

// A decoded picture's pixels, straight RGBA, for checking colours at known spots.
class Pixels {
 public:
  static std::optional<Pixels> load(SDL_RWops* source) {
    SDL_Surface* loaded = IMG_Load_RW(source, 1);
    if (loaded == nullptr) return std::nullopt;
    // RGBA32 means the byte order R, G, B, A in memory on every platform, which at relies on.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (rgba == nullptr) return std::nullopt;
    Pixels out;
    out.width = rgba->w;
    out.height = rgba->h;
    out.bytes.resize(static_cast<std::size_t>(rgba->w) * rgba->h * 4);
    for (int y = 0; y < rgba->h; ++y) {
      // SDL may pad rows, so pitch can exceed w * 4; copying row by row drops the padding.
      const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
      std::copy(row, row + rgba->w * 4,
                out.bytes.begin() + static_cast<std::ptrdiff_t>(y) * rgba->w * 4);
    }
    SDL_FreeSurface(rgba);
    return out;
  }
  static std::optional<Pixels> load(const std::filesystem::path& file) {
    SDL_RWops* source = SDL_RWFromFile(file.c_str(), "rb");
    if (source == nullptr) return std::nullopt;
    return load(source);
  }

  Rgba at(int x, int y) const {
    // In a picture 768 wide, (2, 1) is pixel 770 and starts at byte 3080.
    const std::uint8_t* p = &bytes[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }

  // How many pixels of the rectangle [x0, x1) x [y0, y1) the predicate holds for.
  template <typename Pred>
  int count(int x0, int y0, int x1, int y1, Pred pred) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += pred(at(x, y)) ? 1 : 0;
    return n;
  }

  // The mean colour of the rectangle.
  Rgba mean(int x0, int y0, int x1, int y1) const {
    long r = 0, g = 0, b = 0, a = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const Rgba p = at(x, y);
        r += p.r, g += p.g, b += p.b, a += p.a;
      }
    // An empty rectangle divides its zero sums by 1 and gives all zeros.
    const long n = std::max(1L, static_cast<long>(x1 - x0) * (y1 - y0));
    return {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n),
            static_cast<int>(a / n)};
  }

  int width = 0, height = 0;

 private:
  std::vector<std::uint8_t> bytes;
};

// Sum of the channel differences, 0 to 765; alpha is ignored.
inline int distance(Rgba a, Rgba b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

}  // namespace resource_tests
