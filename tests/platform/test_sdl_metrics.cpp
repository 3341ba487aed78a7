#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "platform/backends/sdl/image_header.h"
#include "platform/backends/sdl/sdl_metrics.h"
#include "tests/platform/test_sdl_support.h"
#include "tests/support/temp_dir.h"

namespace px {
namespace {

// Members are built in this order and destroyed in reverse, so the fonts are created after the SDL
// libraries and gone before them, and `metrics` is handed a font library that already exists.
class SdlMetricsTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) { return (dir / name).string(); }
  test::TempDir dir;
  SdlLibraries libraries;
  FontLibrary fonts;
  SdlMetrics metrics{fonts};
};

TEST_F(SdlMetricsTest, PictureSizesComeFromTheFileAndFollowItsChanges) {
  test::write_solid(dir / "a.png", 123, 45, {255, 0, 0, 255});
  test::write_solid(dir / "b.jpg", 768, 1024, {0, 0, 255, 255});
  Size s;
  ASSERT_TRUE(metrics.image_size(path("a.png"), s));
  EXPECT_EQ(s.w, 123);
  EXPECT_EQ(s.h, 45);
  ASSERT_TRUE(metrics.image_size(path("b.jpg"), s));
  EXPECT_EQ(s.w, 768);
  EXPECT_EQ(s.h, 1024);

  // The same path gets a new picture, so a size remembered by name alone would still answer 123x45
  // here.
  test::write_solid(dir / "a.png", 60, 600, {255, 0, 0, 255});
  ASSERT_TRUE(metrics.image_size(path("a.png"), s));
  EXPECT_EQ(s.w, 60);
  EXPECT_EQ(s.h, 600);
}

TEST_F(SdlMetricsTest, PicturesTheCanvasWouldNotDrawHaveNoSize) {
  // Only PNG and JPEG are drawn: another format is not decoded to learn its size.
  SDL_Surface* bmp = SDL_CreateRGBSurfaceWithFormat(0, 31, 17, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_SaveBMP(bmp, path("d.bmp").c_str());
  SDL_FreeSurface(bmp);
  // Beyond the picture bounds, by one side or by both.
  test::write_solid(dir / "wide.png", 16385, 1, {255, 0, 0, 255});
  const unsigned char huge[] = {0x89, 'P', 'N',  'G',  '\r', '\n', 0x1a, '\n', 0,    0,
                                0,    13,  'I',  'H',  'D',  'R',  0,    0,    0x75, 0x30,
                                0,    0,   0x75, 0x30, 8,    6,    0,    0,    0};
  std::ofstream(dir / "huge.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(huge), sizeof huge);
  Size s{1, 1};
  for (const char* name : {"d.bmp", "wide.png", "huge.png"}) {
    EXPECT_FALSE(metrics.image_size(path(name), s)) << name;
    EXPECT_FALSE(read_image_header(path(name))) << name;
  }
  EXPECT_EQ(s.w, 1);
}

// Where a picture shows: its pixels at least half opaque, decoded as the canvas decodes
// it, kept until the file changes.
TEST_F(SdlMetricsTest, WhereAPictureShowsComesFromItsAlpha) {
  // 40 by 20: clear on the left quarter, faint (alpha 100) on the next, half opaque
  // (128) on the next, opaque on the right quarter.
  test::write_picture(dir / "cloud.png", 40, 20,
                      {{{0, 0, 10, 20}, {0, 0, 0, 0}},
                       {{10, 0, 10, 20}, {0, 0, 0, 100}},
                       {{20, 0, 10, 20}, {0, 0, 0, 128}}});
  auto mask = metrics.image_alpha(path("cloud.png"));
  ASSERT_TRUE(mask);
  EXPECT_EQ(mask->width(), 40);
  EXPECT_EQ(mask->height(), 20);
  std::vector<bool> across;
  for (float u : {0.1f, 0.3f, 0.6f, 0.9f}) across.push_back(mask->shown_at(u, 0.5f));
  EXPECT_EQ(across, (std::vector<bool>{false, false, true, true}));
  EXPECT_FALSE(mask->shown_at(1.0f, 0.5f));  // outside the picture
  EXPECT_FALSE(mask->shown_at(0.9f, -0.1f));

  test::write_solid(dir / "cloud.png", 40, 20, {0, 0, 0, 0});
  auto cleared = metrics.image_alpha(path("cloud.png"));
  ASSERT_TRUE(cleared);
  EXPECT_FALSE(cleared->shown_at(0.9f, 0.5f));

  SDL_Surface* bmp = SDL_CreateRGBSurfaceWithFormat(0, 31, 17, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_SaveBMP(bmp, path("d.bmp").c_str());
  SDL_FreeSurface(bmp);
  EXPECT_FALSE(metrics.image_alpha(path("d.bmp")));  // the canvas draws no BMP
  EXPECT_FALSE(metrics.image_alpha(path("missing.png")));
}

TEST_F(SdlMetricsTest, JpegFrameHeaderIsFoundPastLongSegments) {
  // Segments of 64 KiB at most each, as a thumbnail and colour profiles make them.
  std::string jpeg = "\xFF\xD8";
  // A segment's length counts its own two bytes, so 0xFFFF leaves 0xFFFD of payload. With the
  // markers, three segments put the frame header 196613 bytes into the file.
  for (int k = 0; k < 3; k++) jpeg += "\xFF\xE1\xFF\xFF" + std::string(0xFFFD, 'x');
  // The length 13 is given because the header contains zero bytes, at which a plain literal would
  // end. Height comes before width: 0x00C8 is 200, 0x012C is 300.
  jpeg += std::string("\xFF\xC0\x00\x0B\x08\x00\xC8\x01\x2C\x01\x01\x11\x00", 13);
  std::ofstream(dir / "late.jpg", std::ios::binary) << jpeg;
  auto size = read_image_header(path("late.jpg"));
  ASSERT_TRUE(size);
  EXPECT_EQ(size->w, 300);
  EXPECT_EQ(size->h, 200);
}

TEST_F(SdlMetricsTest, MissingOrNonPictureFilesHaveNoSize) {
  // Starts like a PNG signature but breaks off after four bytes.
  std::ofstream(dir / "text.png") << "\x89PNG but not really";
  std::ofstream(dir / "empty.jpg");
  std::filesystem::create_directories(dir / "folder.png");
  Size s{1, 1};
  for (const char* name : {"missing.png", "text.png", "empty.jpg", "folder.png"}) {
    EXPECT_FALSE(metrics.image_size(path(name), s)) << name;
    EXPECT_FALSE(read_image_header(path(name))) << name;
  }
  EXPECT_EQ(s.w, 1);
}

TEST_F(SdlMetricsTest, JpegHeaderIsFoundPastOtherSegments) {
  // SOI, an APP0 segment, a comment, then a baseline frame header of 300x200.
  const unsigned char bytes[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x06, 'J',  'F',  'I',  'F',
                                 0xFF, 0xFE, 0x00, 0x04, 'h',  'i',  0xFF, 0xFF, 0xC0, 0x00,
                                 0x0B, 0x08, 0x00, 0xC8, 0x01, 0x2C, 0x01, 0x01, 0x11, 0x00};
  // The comment segment is followed by 0xFF twice: the first is a fill byte, which JPEG allows
  // before a marker.
  std::ofstream(dir / "x.jpg", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes), sizeof bytes);
  auto size = read_image_header(path("x.jpg"));
  ASSERT_TRUE(size);
  EXPECT_EQ(size->w, 300);
  EXPECT_EQ(size->h, 200);
}

TEST_F(SdlMetricsTest, TextSizesFollowFontSizeModeAndWrapWidth) {
  TextStyle s;
  s.size = 30;
  Size short_text = metrics.measure_text(s, "cat");
  Size long_text = metrics.measure_text(s, "caterpillar");
  EXPECT_GT(short_text.w, 0);
  EXPECT_GT(long_text.w, short_text.w);
  EXPECT_EQ(long_text.h, short_text.h);

  s.size = 60;
  Size big = metrics.measure_text(s, "cat");
  // Twice the font size gives about twice the width; the 3 units leave room for rounding.
  EXPECT_NEAR(big.w, 2 * short_text.w, 3);
  EXPECT_GT(big.h, short_text.h);

  s.mode = TextMode::embossed;
  Size embossed = metrics.measure_text(s, "cat");
  EXPECT_EQ(embossed.w, big.w + 2 * FontLibrary::kEmbossOffset);
  EXPECT_EQ(embossed.h, big.h + 2 * FontLibrary::kEmbossOffset);

  s.mode = TextMode::wrapped;
  s.size = 30;
  s.wrap_width = 200;
  // Ten words cannot fit in 200 units at this size, so at least two lines are expected.
  Size wrapped = metrics.measure_text(s, "cat cat cat cat cat cat cat cat cat cat");
  EXPECT_LE(wrapped.w, 200);
  EXPECT_GE(wrapped.h, 2 * short_text.h);
  EXPECT_EQ(metrics.measure_text(s, "").w, 0);

  // Each face is its own font: the condensed face sets the same word narrower.
  TextStyle body, condensed;
  condensed.font = "Impact";
  EXPECT_LT(metrics.measure_text(condensed, "Downloads").w,
            metrics.measure_text(body, "Downloads").w);
}

}  // namespace
}  // namespace px
