#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/backends/sdl/font_map.h"
#include "platform/backends/sdl/sdl_libraries.h"

namespace px {
namespace {

// Every name the screens use reaches a real file of exactly the mapped family, as
// the font itself tells, and not whatever fontconfig would fall back to.
TEST(SdlFontMap, EveryNameResolvesToAFileOfTheMappedFamily) {
  SdlLibraries libraries;
  ASSERT_TRUE(libraries.text_ready());
  for (std::string_view name : {"Chalkduster", "helvetica neue", "Impact", "system bold"}) {
    SCOPED_TRACE(std::string(name));
    const FontMapping& m = font_mapping(name);
    EXPECT_EQ(m.name, name);
    auto file = font_file(name);
    ASSERT_TRUE(file.has_value()) << "install " << m.package;
    EXPECT_TRUE(std::filesystem::is_regular_file(*file));
    TTF_Font* font = TTF_OpenFont(file->c_str(), 20);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(std::string(TTF_FontFaceFamilyName(font)), m.family);
    std::string style = TTF_FontFaceStyleName(font);
    EXPECT_EQ(style, m.style);
    TTF_CloseFont(font);
  }
  EXPECT_EQ(font_map().size(), 4u);
}

TEST(SdlFontMap, NamesMatchIgnoringCaseAndUnknownNamesGetTheBodyFont) {
  EXPECT_EQ(font_mapping("HELVETICA NEUE").family, "Liberation Sans");
  EXPECT_EQ(font_mapping("impact").family, "TeX Gyre Heros Cn");
  EXPECT_EQ(font_mapping("Papyrus").family, font_mapping("helvetica neue").family);
  EXPECT_EQ(font_file("Papyrus"), font_file("helvetica neue"));
  EXPECT_NE(font_file("Chalkduster"), font_file("helvetica neue"));
}

}  // namespace
}  // namespace px
