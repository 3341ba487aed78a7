// The two seeded package rows carry their pictures as Base64 text; the packages screen decodes
// them and draws them at 569x627. They must be one line that the app's strict decoder accepts,
// giving an 8-bit palette PNG of the stated size.
#include <gtest/gtest.h>

#include "platform/base64.h"
#include "tests/resources/picture_file.h"

namespace resource_tests {
namespace {

// SDL2_image expands palettes on loading, so the colour type is read from the PNG header:
// the IHDR chunk follows the 8-byte signature, its bit depth and colour type at bytes 24, 25.
constexpr std::size_t kBitDepth = 24;
constexpr std::size_t kColourType = 25;
constexpr char kPaletteColourType = 3;

struct Seed {
  const char* file;
  int width;
  int height;
};

TEST(SeedPictures, DecodeToPalettePngsOfTheirSize) {
  for (const Seed& s : {Seed{"seed/2013free.b64", 569, 623}, Seed{"seed/pdx_comp.b64", 567, 627}}) {
    SCOPED_TRACE(s.file);
    const std::string text = read_text(kResources / s.file);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << "one line, no line break";
    const auto png = px::decode_base64(text);
    ASSERT_TRUE(png.has_value());
    ASSERT_GT(png->size(), kColourType);
    EXPECT_EQ(png->compare(0, 16, std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16)), 0);
    EXPECT_EQ((*png)[kBitDepth], 8);
    EXPECT_EQ((*png)[kColourType], kPaletteColourType);
    const auto picture =
        read_picture(SDL_RWFromConstMem(png->data(), static_cast<int>(png->size())));
    ASSERT_TRUE(picture.has_value()) << IMG_GetError();
    EXPECT_EQ(picture->width, s.width);
    EXPECT_EQ(picture->height, s.height);
  }
}

}  // namespace
}  // namespace resource_tests
