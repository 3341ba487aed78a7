// The headless shots are written by a fast encoder of their own; these tests hold it to
// the pixels SDL_image's encoder stored before, compared after decoding both files.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <tuple>

#include "platform/backends/sdl/fast_png.h"
#include "tests/support/temp_dir.h"

namespace px {
namespace {

using SurfacePtr = std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)>;

// Takes ownership of the surface, so the caller must not free it. A null stays a null pointer and
// is never passed on to be freed.
SurfacePtr surface(SDL_Surface* s) {
  return SurfacePtr(s, SDL_FreeSurface);
}

// A decoded file as RGBA bytes, whatever format the reader chose.
SurfacePtr decoded(const std::string& file) {
  // A file that fails to load comes back as null for the caller to check.
  SurfacePtr loaded = surface(IMG_Load(file.c_str()));
  if (!loaded) return loaded;
  return surface(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

// Expects four bytes a pixel in both surfaces. Rows are found by each surface's own pitch, since
// rows may be padded, and differences are counted so that a bad picture gives one failure instead
// of thousands.
void expect_same_pixels(const SDL_Surface& a, const SDL_Surface& b) {
  ASSERT_EQ(a.w, b.w);
  ASSERT_EQ(a.h, b.h);
  int differing = 0;
  for (int y = 0; y < a.h; ++y) {
    const auto* ra = static_cast<const uint8_t*>(a.pixels) + y * a.pitch;
    const auto* rb = static_cast<const uint8_t*>(b.pixels) + y * b.pitch;
    for (int x = 0; x < a.w * 4; ++x) differing += ra[x] != rb[x];
  }
  EXPECT_EQ(differing, 0);
}

// Flat areas, gradients, noise and every alpha value, as screens mix them.
SurfacePtr busy_picture(int w, int h, SDL_PixelFormatEnum format) {
  SurfacePtr s = surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format));
  // A fixed seed gives the same noise on every run, so a failure can be repeated.
  std::mt19937 noise(7);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < w; ++x) {
      // At a width of 300 the red is flat up to x = 99, then rises with x and wraps from 255 to 0
      // at x = 256.
      const auto r = static_cast<Uint8>(x < w / 3 ? 200 : x);
      const auto g = static_cast<Uint8>(y);
      const auto b = static_cast<Uint8>(y > h / 2 ? noise() : 40);
      // A row of 256 pixels or more holds every alpha value, including 0, where an encoder might
      // be tempted to drop the colour.
      const auto a = static_cast<Uint8>((x + y) % 256);
      row[x] = SDL_MapRGBA(s->format, r, g, b, a);
    }
  }
  return s;
}

class FastPngTest : public ::testing::TestWithParam<std::tuple<SDL_PixelFormatEnum, PngPacking>> {
 protected:
  test::TempDir dir;
};

TEST_P(FastPngTest, DecodesToThePixelsOfSdlImagesEncoder) {
  const auto [format, packing] = GetParam();
  SurfacePtr picture = busy_picture(300, 517, format);
  const std::string ours = (dir / "ours.png").string();
  const std::string theirs = (dir / "theirs.png").string();
  ASSERT_TRUE(write_fast_png(picture.get(), ours, packing));
  ASSERT_EQ(IMG_SavePNG(picture.get(), theirs.c_str()), 0);
  SurfacePtr a = decoded(ours), b = decoded(theirs);
  ASSERT_TRUE(a && b) << IMG_GetError();
  expect_same_pixels(*a, *b);
}

// Three channel orders times two packings: six runs of the test.
INSTANTIATE_TEST_SUITE_P(
    SurfaceFormats, FastPngTest,
    ::testing::Combine(::testing::Values(SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888,
                                         SDL_PIXELFORMAT_RGBA8888),
                       ::testing::Values(PngPacking::fastest_compression, PngPacking::stored)));

TEST(FastPng, RefusesAFileItCannotWrite) {
  test::TempDir dir;
  SurfacePtr picture = busy_picture(4, 4, SDL_PIXELFORMAT_ARGB8888);
  // The folder "missing" was never made, so the file cannot be opened; the writer reports that and
  // does not create the folder.
  EXPECT_FALSE(write_fast_png(picture.get(), (dir / "missing" / "shot.png").string()));
  EXPECT_FALSE(write_fast_png(nullptr, (dir / "shot.png").string()));
}

}  // namespace
}  // namespace px
