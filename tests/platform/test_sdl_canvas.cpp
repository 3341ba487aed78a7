#include <gtest/gtest.h>

#include <fstream>

#include "tests/platform/test_sdl_support.h"
#include "tests/support/temp_dir.h"

namespace px {
namespace {

constexpr Color kBlack{0, 0, 0, 255};
constexpr Color kWhite{255, 255, 255, 255};
constexpr Color kRed{255, 0, 0, 255};
constexpr Color kGreen{0, 255, 0, 255};
constexpr Color kBlue{0, 0, 255, 255};

// The arguments are evaluated more than once, so they must have no side effects. A colour written
// with braces needs parentheses around it, or the preprocessor splits it at its commas.
#define EXPECT_COLOR(target, x, y, color)                                             \
  EXPECT_TRUE(test::near((target).pixel(x, y), color))                                \
      << "at (" << (x) << "," << (y) << "): " << test::describe((target).pixel(x, y)) \
      << " expected " << test::describe(color)

class SdlCanvasTest : public ::testing::Test {
 protected:
  std::string picture(const std::string& name) { return (dir / name).string(); }
  test::TempDir dir;
};

TEST_F(SdlCanvasTest, PictureIsDrawnWhereAskedAtTheAskedSize) {
  // Red left half, green right half; drawn at twice its size.
  test::write_picture(dir / "pic.png", 100, 50,
                      {{{0, 0, 50, 50}, kRed}, {{50, 0, 50, 50}, kGreen}});
  test::RenderTarget target;
  target.begin();
  // The 100x50 picture fills x 200 to 399 and y 300 to 399. Its colour edge at column 50 lands at
  // 200 + 50 * 2 = 300, so the samples at 298 and 302 keep clear of pixels that scaling may blend.
  target.canvas().draw_image(picture("pic.png"), {200, 300, 200, 100}, 1);
  target.end();

  EXPECT_COLOR(target, 201, 301, kRed);
  EXPECT_COLOR(target, 298, 398, kRed);
  EXPECT_COLOR(target, 302, 301, kGreen);
  EXPECT_COLOR(target, 398, 398, kGreen);
  EXPECT_COLOR(target, 199, 350, kBlack);
  EXPECT_COLOR(target, 401, 350, kBlack);
  EXPECT_COLOR(target, 300, 299, kBlack);
  EXPECT_COLOR(target, 300, 401, kBlack);
  EXPECT_EQ(target.canvas().draw_calls(), 1);
}

TEST_F(SdlCanvasTest, AlphaBlendsPicturesAndRectangles) {
  // JPEG has no alpha channel, so this picture can become see-through only by the alpha passed to
  // the draw.
  test::write_solid(dir / "red.jpg", 64, 64, kRed);
  // See-through left half, opaque right half; and the same picture fully opaque.
  test::write_picture(dir / "cut.png", 64, 64,
                      {{{0, 0, 32, 64}, {0, 0, 0, 0}}, {{32, 0, 32, 64}, kGreen}});
  test::write_solid(dir / "opaque.png", 64, 64, kGreen);
  test::RenderTarget target;
  target.begin(kWhite);
  // The edge at column 32 of 64 lands at x 50 of 100, between the samples at 20 and 80.
  target.canvas().draw_image(picture("cut.png"), {0, 200, 100, 100}, 1);
  target.canvas().draw_image(picture("opaque.png"), {200, 200, 100, 100}, 0.5f);
  target.canvas().draw_image(picture("red.jpg"), {0, 0, 100, 100}, 0.5f);
  // Here the transparency sits in the colour, with the separate alpha at 1. Over white, red and
  // green become 255 * (1 - 128 / 255) = 127, while blue stays 255.
  target.canvas().fill_rect({200, 0, 100, 100}, {0, 0, 255, 128}, 1);
  target.canvas().fill_rect({400, 0, 100, 100}, kBlue, 0);
  target.end();

  EXPECT_COLOR(target, 50, 50, (Color{255, 128, 128, 255}));
  EXPECT_COLOR(target, 250, 50, (Color{127, 127, 255, 255}));
  EXPECT_COLOR(target, 450, 50, kWhite);
  EXPECT_COLOR(target, 20, 250, kWhite);
  EXPECT_COLOR(target, 80, 250, kGreen);
  EXPECT_COLOR(target, 250, 250, (Color{128, 255, 128, 255}));
  EXPECT_EQ(target.canvas().draw_calls(), 4);  // nothing is sent for alpha 0
}

// Six bands of 500 rows each, one colour per band.
const Color kBandColors[] = {
    kRed, kGreen, kBlue, {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}};

void write_tall_picture(const std::filesystem::path& file) {
  std::vector<test::Band> bands;
  for (int i = 0; i < 6; i++) bands.push_back({{0, i * 500, 768, 500}, kBandColors[i]});
  test::write_picture(file, 768, 3000, bands);
}

TEST_F(SdlCanvasTest, TallPictureIsDrawnInTilesWithoutGaps) {
  write_tall_picture(dir / "truth.png");
  // A limit of 1024 forces the 3000 rows into three textures, since two would hold only 2048.
  test::RenderTarget target(SdlCanvasOptions{.max_texture_size = 1024});

  // Squeezed into the screen: all three tiles, every band in its place.
  target.begin();
  target.canvas().draw_image(picture("truth.png"), {0, 0, 768, 1024}, 1);
  target.end();
  EXPECT_EQ(target.canvas().draw_calls(), 3);
  for (int i = 0; i < 6; i++) {
    // The middle row of each band, scaled to the screen: band 0 gives 250 * 1024 / 3000 = 85, band
    // 5 gives 2750 * 1024 / 3000 = 938.
    int middle = static_cast<int>((i * 500 + 250) * 1024.0 / 3000);
    EXPECT_COLOR(target, 10, middle, kBandColors[i]);
    EXPECT_COLOR(target, 757, middle, kBandColors[i]);
  }
  // No band is black, so a seam of even one row between tiles would lower the count.
  EXPECT_EQ(target.count_not(kBlack, {0, 0, 768, 1024}), 768 * 1024) << "no row left black";

  // At its own size, scrolled by 1000: rows 1000 to 2023 of the picture.
  target.begin();
  // Screen row y shows picture row y + 1000. Band 3 starts at picture row 1500 and so at y 500,
  // and y 1023 shows row 2023, which lies in band 4.
  target.canvas().draw_image(picture("truth.png"), {0, -1000, 768, 3000}, 1);
  target.end();
  EXPECT_COLOR(target, 100, 0, kBandColors[2]);
  EXPECT_COLOR(target, 100, 499, kBandColors[2]);
  EXPECT_COLOR(target, 100, 500, kBandColors[3]);
  EXPECT_COLOR(target, 100, 1023, kBandColors[4]);
  // Cut every 1024 rows, the third tile starts at row 2048, below the last visible row 2023.
  EXPECT_EQ(target.canvas().draw_calls(), 2) << "tiles off the screen are not drawn";
  EXPECT_EQ(target.count_not(kBlack, {0, 0, 768, 1024}), 768 * 1024);
}

// A truth page at double resolution, taller than a tablet GPU's largest texture: drawn
// at half its size in stacked tiles that scroll as one picture.
TEST_F(SdlCanvasTest, PictureTallerThanTheLargestTextureScrollsAsOnePicture) {
  std::vector<test::Band> bands;
  for (int i = 0; i < 10; i++) bands.push_back({{0, i * 1000, 1536, 1000}, kBandColors[i % 6]});
  test::write_picture(dir / "1truth.jpg", 1536, 10000, bands);
  test::RenderTarget target(SdlCanvasOptions{.max_texture_size = 4096});

  // Scrolled so that the seam of the first two tiles (picture row 4096, drawn at 2048)
  // lies mid-screen: bands 3 and 4 on either side of it, no row left black.
  target.begin();
  target.canvas().draw_image(picture("1truth.jpg"), {0, -1600, 768, 5000}, 1);
  target.end();
  EXPECT_EQ(target.canvas().draw_calls(), 2);
  EXPECT_COLOR(target, 100, 2000 - 1600 - 10, kBandColors[3]);
  EXPECT_COLOR(target, 100, 2048 - 1600 - 3, kBandColors[4]);
  EXPECT_COLOR(target, 700, 2048 - 1600 + 3, kBandColors[4]);
  EXPECT_COLOR(target, 100, 2500 - 1600 + 10, kBandColors[5]);
  EXPECT_EQ(target.count_not(kBlack, {0, 0, 768, 1024}), 768 * 1024);

  // Scrolled to its foot: the last tile begins at picture row 8192, drawn at 4096.
  const int top = 1024 - 5000;
  target.begin();
  target.canvas().draw_image(picture("1truth.jpg"), {0, static_cast<float>(top), 768, 5000}, 1);
  target.end();
  EXPECT_EQ(target.canvas().draw_calls(), 2);
  EXPECT_COLOR(target, 384, 4096 + top - 3, kBandColors[8 % 6]);
  EXPECT_COLOR(target, 384, 4096 + top + 3, kBandColors[8 % 6]);
  EXPECT_COLOR(target, 384, 4500 + top + 10, kBandColors[9 % 6]);
  EXPECT_COLOR(target, 384, 1023, kBandColors[9 % 6]);
  EXPECT_EQ(target.count_not(kBlack, {0, 0, 768, 1024}), 768 * 1024);
}

TEST_F(SdlCanvasTest, MissingOrBrokenPictureDrawsNothing) {
  // The name ends in .png but the content is no picture, so this fails in decoding, whereas
  // missing.png fails in opening.
  std::ofstream(dir / "not_a_picture.png") << "plain text";
  test::RenderTarget target;
  target.begin();
  target.canvas().draw_image(picture("missing.png"), {0, 0, 768, 1024}, 1);
  target.canvas().draw_image(picture("not_a_picture.png"), {0, 0, 768, 1024}, 1);
  target.canvas().draw_image("", {0, 0, 768, 1024}, 1);
  target.end();
  EXPECT_EQ(target.canvas().draw_calls(), 0);
  EXPECT_EQ(target.count_not(kBlack, {0, 0, 768, 1024}), 0);
}

// The first bytes of `file` rewritten: a header that states another size than the
// picture's data holds.
void overwrite_at(const std::filesystem::path& file, std::streamoff at, const std::string& bytes) {
  // Opening for both reading and writing keeps the existing content; writing alone would empty the
  // file first.
  std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
  out.seekp(at);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST_F(SdlCanvasTest, PicturesBeyondTheBoundsOrCutShortAreNotDrawnAndTheScreenWorksOn) {
  // Each of these decodes (or is refused) in an instant; none is drawn.
  test::write_solid(dir / "wide.png", 16385, 1, kWhite);
  test::write_solid(dir / "tall.jpg", 2, 16385, kWhite);
  // A small PNG whose header claims 30000x30000: refused before anything is decoded.
  test::write_solid(dir / "huge.png", 4, 4, kWhite);
  overwrite_at(dir / "huge.png", 16, std::string("\x00\x00\x75\x30\x00\x00\x75\x30", 8));
  test::write_solid(dir / "whole.jpg", 64, 64, kWhite);
  {
    std::ifstream in(dir / "whole.jpg", std::ios::binary);
    const std::string jpeg((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(dir / "cut.jpg", std::ios::binary) << jpeg.substr(0, jpeg.size() - 2);
  }
  test::RenderTarget target;
  for (const char* name : {"wide.png", "tall.jpg", "huge.png", "cut.jpg"}) {
    target.begin();
    target.canvas().draw_image(picture(name), {0, 0, 768, 1024}, 1);
    target.end();
    EXPECT_EQ(target.canvas().draw_calls(), 0) << name;
    EXPECT_EQ(target.count_not(kBlack, {0, 0, 768, 1024}), 0) << name;
  }
  target.begin();
  target.canvas().draw_image(picture("whole.jpg"), {0, 0, 100, 100}, 1);
  target.end();
  EXPECT_EQ(target.canvas().draw_calls(), 1);
  EXPECT_COLOR(target, 50, 50, kWhite);
}

TEST_F(SdlCanvasTest, PictureRewrittenUnderTheSameNameIsDrawnAnew) {
  // Package pictures are written again from the database under the same names.
  test::RenderTarget target;
  target.begin();
  // The file does not exist yet. This failure must not be remembered for good, or the red picture
  // below would never appear.
  target.canvas().draw_image(picture("block1.png"), {0, 0, 100, 100}, 1);
  target.end();
  EXPECT_COLOR(target, 50, 50, kBlack);

  test::write_solid(dir / "block1.png", 10, 10, kRed);
  target.begin();
  target.canvas().draw_image(picture("block1.png"), {0, 0, 100, 100}, 1);
  target.end();
  EXPECT_COLOR(target, 50, 50, kRed);

  // Name and pixel size match the red picture, so a texture looked up by those alone would still
  // show red.
  test::write_solid(dir / "block1.png", 10, 10, kGreen);
  target.begin();
  target.canvas().draw_image(picture("block1.png"), {0, 0, 100, 100}, 1);
  target.end();
  EXPECT_COLOR(target, 50, 50, kGreen);
}

TEST_F(SdlCanvasTest, ClipsNestAndCutEverything) {
  test::write_solid(dir / "white.png", 64, 64, kWhite);
  test::RenderTarget target;
  target.begin();
  target.canvas().push_clip({100, 100, 200, 200});
  target.canvas().fill_rect({0, 0, 768, 1024}, kRed, 1);
  target.canvas().push_clip({150, 50, 400, 100});  // meets the outer clip in 150..300 x 100..150
  target.canvas().draw_image(picture("white.png"), {0, 0, 768, 1024}, 1);
  // The first pop must bring back the outer clip and the second must lift clipping altogether,
  // which the blue rectangle outside both clips then proves.
  target.canvas().pop_clip();
  target.canvas().pop_clip();
  target.canvas().fill_rect({700, 0, 68, 68}, kBlue, 1);
  target.end();

  EXPECT_COLOR(target, 200, 125, kWhite);
  EXPECT_COLOR(target, 140, 125, kRed);  // outer clip only
  EXPECT_COLOR(target, 200, 250, kRed);
  EXPECT_COLOR(target, 50, 50, kBlack);  // outside both
  EXPECT_COLOR(target, 350, 125, kBlack);
  EXPECT_COLOR(target, 720, 20, kBlue);  // after the last pop nothing is clipped
  // The white picture lies wholly on top of the red area and adds nothing to the count: 40000
  // pixels for the outer clip plus 4624 for the blue rectangle.
  EXPECT_EQ(target.count_not(kBlack, {0, 0, 768, 1024}), 200 * 200 + 68 * 68);

  // A clip that meets nothing hides everything inside it, without a draw call.
  target.begin();
  target.canvas().push_clip({0, 0, 100, 100});
  target.canvas().push_clip({200, 200, 100, 100});
  target.canvas().fill_rect({0, 0, 768, 1024}, kRed, 1);
  target.canvas().pop_clip();
  target.canvas().pop_clip();
  target.end();
  EXPECT_EQ(target.canvas().draw_calls(), 0);
  EXPECT_EQ(target.count_not(kBlack, {0, 0, 768, 1024}), 0);
}

TEST_F(SdlCanvasTest, TexturesPastTheBudgetAreGivenBackOldestFirst) {
  for (int i = 0; i < 4; i++)
    test::write_solid(dir / ("p" + std::to_string(i) + ".png"), 256, 256, kRed);
  // Four bytes a pixel make 262144 bytes per picture. The size of the picture counts, not the
  // 10x10 box it is drawn in.
  const size_t one = 256 * 256 * 4;
  test::RenderTarget target(SdlCanvasOptions{.texture_budget_bytes = 2 * one});
  for (int i = 0; i < 4; i++) {
    target.begin();
    target.canvas().draw_image(picture("p" + std::to_string(i) + ".png"), {0, 0, 10, 10}, 1);
    target.end();
  }
  // Each frame used one picture, so the earlier ones could go until the budget of two was met.
  EXPECT_EQ(target.canvas().texture_bytes(), 2 * one);

  // All four in one frame stay for that frame.
  target.begin();
  // A texture used in the running frame is not given back, so the total may pass the budget, here
  // by two textures.
  for (int i = 0; i < 4; i++)
    target.canvas().draw_image(picture("p" + std::to_string(i) + ".png"), {0, 0, 10, 10}, 1);
  target.end();
  EXPECT_EQ(target.canvas().texture_bytes(), 4 * one);
  EXPECT_EQ(target.canvas().draw_calls(), 4);
}

// Text: white on black, so every lit pixel is ink.
class SdlCanvasText : public SdlCanvasTest {
 protected:
  // Callers that wrap must set wrap_width themselves.
  TextStyle style(TextMode mode, TextAlign align = TextAlign::center) {
    TextStyle s;
    s.font = "helvetica neue";
    s.size = 40;
    s.color = kWhite;
    s.mode = mode;
    s.align = align;
    return s;
  }
  // The lit extent of the target.
  SDL_Rect ink(const test::RenderTarget& t) {
    // Starts inside out, so the first lit pixel sets all four edges. With no ink at all the result
    // has a negative size, -768 by -1024. The tolerance of 40 leaves out the faintest edge pixels.
    int x0 = 768, y0 = 1024, x1 = -1, y1 = -1;
    for (int y = 0; y < 1024; y++)
      for (int x = 0; x < 768; x++)
        if (!test::near(t.pixel(x, y), kBlack, 40)) {
          x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  }
};

TEST_F(SdlCanvasText, SingleLineIsCentredInItsBoxAndScaled) {
  test::RenderTarget target;
  TextStyle s = style(TextMode::single_line);
  // Measured without scaling, to be compared with the first drawing at factor 1.
  Size size = target.fonts().measure(s, "Hello");
  ASSERT_GT(size.w, 0);

  target.begin();
  Box box{100, 100, 400, 200};
  target.canvas().draw_text(s, "Hello", box, 1, 1, 1);
  target.end();
  SDL_Rect one = ink(target);
  EXPECT_EQ(target.canvas().draw_calls(), 1);
  // The box is centred on x 300. A measured width of 100, for example, allows ink from 249 to 351,
  // one pixel of slack on each side.
  EXPECT_GE(one.x, 100 + (400 - size.w) / 2 - 1);
  EXPECT_LE(one.x + one.w, 100 + (400 + size.w) / 2 + 1);
  EXPECT_NEAR(one.x + one.w / 2.0, 300, 6);
  EXPECT_NEAR(one.y + one.h / 2.0, 200, size.h / 2);

  target.begin();
  target.canvas().draw_text(s, "Hello", box, 2, 2, 1);
  target.end();
  SDL_Rect two = ink(target);
  // Doubling must widen the text about the centre of the box: the extent doubles while the middle
  // stays at 300.
  EXPECT_NEAR(two.w, 2 * one.w, 4);
  EXPECT_NEAR(two.h, 2 * one.h, 4);
  EXPECT_NEAR(two.x + two.w / 2.0, 300, 6);
}

TEST_F(SdlCanvasText, EmbossedTextHasAShadowDownRight) {
  test::RenderTarget target;
  TextStyle s = style(TextMode::embossed);
  s.color = kRed;
  // Mid grey leaves room for both a lighter highlight and a darker shadow to stand out.
  target.begin({128, 128, 128, 255});
  // The letter is one upright stem, and the factor of 4 makes it and its offsets wide enough to
  // sample.
  target.canvas().draw_text(s, "l", {0, 0, 768, 1024}, 4, 4, 1);
  target.end();
  EXPECT_EQ(target.canvas().draw_calls(), 3);  // highlight, shadow, text
  // Along the middle row: highlight (lighter) left of the red stem, shadow right of it.
  int y = 512, first_red = -1, last_red = -1;
  for (int x = 0; x < 768; x++)
    if (test::near(target.pixel(x, y), kRed, 30)) {
      if (first_red < 0) first_red = x;
      last_red = x;
    }
  // Without any red pixel first_red stays -1, and the reads below would fall outside the target.
  ASSERT_GT(first_red, 0);
  Color left = target.pixel(first_red - 2, y), right = target.pixel(last_red + 2, y);
  // Green tells the layers apart: the text has 0 and the background 128. Blending text with
  // background can only lower it, so a value above 128 must come from the highlight.
  EXPECT_GT(left.g, 128) << test::describe(left);
  EXPECT_LT(right.g, 128) << test::describe(right);
}

TEST_F(SdlCanvasText, WrappedTextBreaksInItsWidthAndAligns) {
  test::RenderTarget target;
  const std::string text = "why do cats purr when they are happy and warm";
  TextStyle s = style(TextMode::wrapped, TextAlign::left);
  s.wrap_width = 300;
  Size one_line = target.fonts().measure(style(TextMode::single_line), text);
  Size wrapped = target.fonts().measure(s, text);
  // Proves that the text needs wrapping at all, so the next two checks mean something.
  EXPECT_GT(one_line.w, 300);
  EXPECT_LE(wrapped.w, 300);
  EXPECT_GE(wrapped.h, 3 * one_line.h);

  target.begin();
  target.canvas().draw_text(s, text, {100, 100, 300, wrapped.h}, 1, 1, 1);
  target.end();
  SDL_Rect left = ink(target);
  // Glyphs may start a little right of their origin, hence up to 6 pixels of play at the left
  // edge.
  EXPECT_GE(left.x, 100);
  EXPECT_LE(left.x, 106);
  EXPECT_LE(left.x + left.w, 401);
  EXPECT_GE(left.y, 100);
  EXPECT_LE(left.y + left.h, 100 + wrapped.h + 1);

  // A box lower than the lines cuts them at its foot.
  target.begin();
  // The box is one line high while the text needs at least three, so the rest has to be cut off.
  target.canvas().draw_text(s, text, {100, 100, 300, one_line.h}, 1, 1, 1);
  target.end();
  EXPECT_LE(ink(target).y + ink(target).h, 100 + one_line.h + 1);

  s.align = TextAlign::center;
  target.begin();
  target.canvas().draw_text(s, text, {100, 100, 300, wrapped.h}, 1, 1, 1);
  target.end();
  SDL_Rect centred = ink(target);
  // The box runs from x 100 to 400, so centred lines must have their middle near 250.
  EXPECT_NEAR(centred.x + centred.w / 2.0, 250, 8);
}

TEST_F(SdlCanvasText, EmptyTextOrUnknownFontStillWorks) {
  test::RenderTarget target;
  TextStyle s = style(TextMode::single_line);
  target.begin();
  target.canvas().draw_text(s, "", {0, 0, 768, 1024}, 1, 1, 1);
  target.end();
  EXPECT_EQ(target.canvas().draw_calls(), 0);

  // A name the map does not know is drawn in the body font.
  s.font = "Comic Something";
  target.begin();
  target.canvas().draw_text(s, "Hello", {0, 0, 768, 1024}, 1, 1, 1);
  target.end();
  EXPECT_EQ(target.canvas().draw_calls(), 1);
  // A draw call alone could still leave the screen black; the count shows that glyphs were really
  // drawn.
  EXPECT_GT(target.count_not(kBlack, {0, 0, 768, 1024}), 100);
}

}  // namespace
}  // namespace px
