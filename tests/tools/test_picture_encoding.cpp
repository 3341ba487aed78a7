// The resource generator keeps the app's pictures as palette PNGs that may stray a little from
// the drawing, where the eye cannot tell, for files a fraction of the size. The fixtures are
// cuts of the pictures as the app showed them before the encoder strayed at all; what the
// encoder makes of them, decoded as the app decodes it, must stay within its kind's bound.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/picture_decoder.h"
#include "tools/picture_encoding/encode_png.h"

namespace {

using resgen::RgbaImage;

const std::filesystem::path kFixtures = PONDRIX_ENCODING_FIXTURES;

std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Decodes the bytes with the app's decoder, into straight RGBA.
RgbaImage decode(std::string_view bytes) {
  px::DecodedPicture decoded = px::decode_picture(bytes);
  EXPECT_TRUE(decoded.surface) << decoded.problem;
  if (!decoded.surface) return {};
  const px::SurfacePtr rgba(
      SDL_ConvertSurfaceFormat(decoded.surface.get(), SDL_PIXELFORMAT_RGBA32, 0));
  RgbaImage out{rgba->w, rgba->h, {}};
  for (int y = 0; y < rgba->h; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
    out.pixels.insert(out.pixels.end(), row, row + rgba->w * 4);
  }
  return out;
}

RgbaImage decode(const std::vector<std::uint8_t>& png) {
  return decode(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}

RgbaImage fixture(const std::string& name) {
  return decode(read_file(kFixtures / name));
}

// The bound each kind of picture is held to, as drawn over black and over white, in steps of
// one channel: the largest change anywhere, the largest on an even wash, the mean change, and
// the peak signal to noise and structural similarity over white.
struct KindBound {
  const char* fixture;
  int largest;
  int largest_flat;
  double mean;
  double psnr;
  double ssim;
};

constexpr KindBound kKinds[] = {
    // The truth poster: text and badges on hatched white cards over a wash.
    {"truth_card.png", 8, 0, 1.6, 39.5, 0.96},
    // A pondrix: a child's drawing and caption on hatched paper, the sheet's corner see-through.
    {"pondrix_corner.png", 8, 0, 0.8, 43, 0.995},
    // The question page's caption, in the hand font on plain paper.
    {"question_caption.png", 8, 0, 0.4, 47, 0.999},
    // The backdrop of every page: a wash with faint doodles, where any step shows as a band.
    {"question_backdrop.png", 8, 0, 0.4, 48, 0.995},
    // Chrome: an answer cloud, soft-edged over the page.
    {"answer_cloud.png", 8, 0, 1.2, 42, 0.98},
    // The intro wall's artwork.
    {"intro_artwork.png", 8, 0, 1.6, 41, 0.98},
};

TEST(PictureEncoding, LooseEncodingStaysWithinEveryKindsBound) {
  for (const KindBound& kind : kKinds) {
    SCOPED_TRACE(kind.fixture);
    const RgbaImage before = fixture(kind.fixture);
    ASSERT_GT(before.width, 0);
    const resgen::EncodedPng png = resgen::encode_png(before, resgen::kLoosePalette);
    const resgen::PictureDifference d = resgen::compare_as_drawn(before, decode(png.bytes));
    EXPECT_LE(d.largest, kind.largest);
    EXPECT_LE(d.largest_flat, kind.largest_flat);
    EXPECT_LE(d.mean, kind.mean);
    EXPECT_GE(d.psnr, kind.psnr);
    EXPECT_GE(d.ssim, kind.ssim);
    // The encoder's own account of its change is the one the app sees.
    EXPECT_EQ(png.change.largest, d.largest);
  }
}

TEST(PictureEncoding, LooseEncodingShrinksHatchedPictures) {
  for (const char* name : {"truth_card.png", "pondrix_corner.png"}) {
    SCOPED_TRACE(name);
    const RgbaImage before = fixture(name);
    const auto exact = resgen::encode_png(before, resgen::kExactPalette).bytes.size();
    const auto loose = resgen::encode_png(before, resgen::kLoosePalette).bytes.size();
    EXPECT_LT(static_cast<double>(loose), 0.8 * static_cast<double>(exact));
  }
}

TEST(PictureEncoding, ExactEncodingsDecodeToTheSamePixels) {
  for (const KindBound& kind : kKinds) {
    SCOPED_TRACE(kind.fixture);
    const RgbaImage before = fixture(kind.fixture);
    for (const resgen::PngEncoding& encoding : {resgen::kExactPalette, resgen::kTruecolour}) {
      const RgbaImage after = decode(resgen::encode_png(before, encoding).bytes);
      EXPECT_EQ(resgen::compare_as_drawn(before, after).largest, 0);
    }
  }
}

// PNG chunk types in the file's order.
std::vector<std::string> chunk_types(const std::vector<std::uint8_t>& png) {
  std::vector<std::string> types;
  for (std::size_t at = 8; at + 8 <= png.size();) {
    const std::uint32_t length = static_cast<std::uint32_t>(png[at]) << 24 | png[at + 1] << 16 |
                                 png[at + 2] << 8 | png[at + 3];
    types.emplace_back(reinterpret_cast<const char*>(&png[at + 4]), 4);
    at += 12 + length;
  }
  return types;
}

TEST(PictureEncoding, OpaquePicturesCarryNoTransparencyTable) {
  const auto opaque = resgen::encode_png(fixture("truth_card.png"), resgen::kLoosePalette).bytes;
  EXPECT_EQ(chunk_types(opaque), (std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"}));
  const auto cut_out =
      resgen::encode_png(fixture("pondrix_corner.png"), resgen::kLoosePalette).bytes;
  EXPECT_EQ(chunk_types(cut_out),
            (std::vector<std::string>{"IHDR", "PLTE", "tRNS", "IDAT", "IEND"}));
}

TEST(PictureEncoding, SamePictureSameBytes) {
  const RgbaImage before = fixture("pondrix_corner.png");
  EXPECT_EQ(resgen::encode_png(before, resgen::kLoosePalette).bytes,
            resgen::encode_png(before, resgen::kLoosePalette).bytes);
}

TEST(PictureEncoding, ChangesAreMeasuredAsDrawn) {
  // A 4x4 grey picture with a see-through column on the right.
  RgbaImage before{4, 4, {}};
  for (int i = 0; i < 16; ++i) {
    const bool see_through = i % 4 == 3;
    before.pixels.insert(before.pixels.end(),
                         {100, 100, 100, static_cast<std::uint8_t>(see_through ? 0 : 255)});
  }
  struct Case {
    const char* what;
    int pixel, channel, to;
    int largest, largest_flat;
  };
  const Case cases[] = {
      {"a see-through pixel's colour is never seen", 7, 0, 250, 0, 0},
      {"red on an even stretch", 4, 0, 109, 9, 9},
      {"beside the see-through column no stretch is even", 6, 1, 103, 3, 0},
      {"grey made half see-through shows most over white", 5, 3, 128, 77, 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RgbaImage after = before;
    after.pixels[static_cast<std::size_t>(c.pixel) * 4 + c.channel] =
        static_cast<std::uint8_t>(c.to);
    const resgen::PictureDifference d = resgen::compare_as_drawn(before, after);
    EXPECT_EQ(d.largest, c.largest);
    EXPECT_EQ(d.largest_flat, c.largest_flat);
  }
}

}  // namespace
