// The artwork at the spots where the screens cover, crop or draw over it: the answer clouds'
// words in the part above the footer, the bare centre of the loading look under the activity
// indicator, the contest card's own band, the information page's address band left for the
// app, the intro names inside the part of the tiles the intro shows, and pondrix pages that
// are each composed on their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base64.h"
#include "tests/resources/picture_file.h"
#include "tests/resources/picture_pixels.h"

namespace resource_tests {
namespace {

bool white_letter(Rgba p) {
  return p.a > 200 && p.darkest() >= 235;
}
bool dark_ink(Rgba p) {
  return p.a > 200 && p.brightest() < 80;
}

Pixels must_load(const std::filesystem::path& file) {
  auto pixels = Pixels::load(file);
  EXPECT_TRUE(pixels.has_value()) << file;
  return pixels.value_or(Pixels{});
}

// The clouds stop with their centre at y 944 and the footer begins at 924: of the 200 rows
// only the top 80 show.
TEST(ArtworkSpots, AnswerCloudWordsLieInTheRowsAboveTheFooter) {
  for (const char* file : {"cloud_red2.png", "cloud_blue3.png"}) {
    SCOPED_TRACE(file);
    const Pixels cloud = must_load(kResources / file);
    ASSERT_EQ(cloud.height, 200);
    EXPECT_GT(cloud.count(0, 0, cloud.width, 80, white_letter), 300) << "big letters on top";
    EXPECT_EQ(cloud.count(0, 80, cloud.width, 200, white_letter), 0) << "nothing hidden below";
  }
}

// The activity indicator is drawn on the screen's centre, 120 units wide, over this backdrop.
TEST(ArtworkSpots, LoadingLookLeavesTheIndicatorsPlaceBare) {
  const Pixels look = must_load(kResources / "tmp back" / "synck_bg.jpg");
  const Rgba centre = look.mean(374, 502, 394, 522);
  EXPECT_EQ(look.count(314, 442, 454, 582, [&](Rgba p) { return distance(p, centre) > 30; }), 0);
}

// The faint doodles keep off the words and off what the download scene draws over the
// picture: its back button at the top left and the band of its progress below the turtle's
// line. The doodles are the picture's only colourful pixels; the wash and the grey words
// are pale or grey.
TEST(ArtworkSpots, LoadingLookKeepsItsDoodlesOffItsWordsAndTheProgressBand) {
  const Pixels look = must_load(kResources / "tmp back" / "synck_bg.jpg");
  auto colourful = [](Rgba p) { return p.brightest() - p.darkest() > 40; };
  struct Spot {
    const char* what;
    int x0, y0, x1, y1;
  };
  const Spot spots[] = {{"the words under the turtle", 84, 800, 684, 856},
                        {"the progress band", 84, 856, 684, 1005},
                        {"the back button", 0, 0, 100, 90}};
  for (const Spot& spot : spots)
    EXPECT_EQ(look.count(spot.x0, spot.y0, spot.x1, spot.y1, colourful), 0) << spot.what;
}

// The screen writes download and like counts on the band of every card but the contest's.
TEST(ArtworkSpots, OnlyTheContestCardFillsItsBandItself) {
  struct Card {
    const char* file;
    bool fills_band;
  };
  for (const Card& card : {Card{"seed/pdx_comp.b64", true}, Card{"seed/2013free.b64", false}}) {
    SCOPED_TRACE(card.file);
    const auto png = px::decode_base64(read_text(kResources / card.file));
    ASSERT_TRUE(png.has_value());
    auto pixels = Pixels::load(SDL_RWFromConstMem(png->data(), static_cast<int>(png->size())));
    ASSERT_TRUE(pixels.has_value());
    const int letters =
        pixels->count(20, 572, pixels->width - 20, pixels->height - 12, white_letter);
    if (card.fills_band) {
      EXPECT_GT(letters, 100);
    } else {
      EXPECT_EQ(letters, 0);
    }
  }
}

// The page writes the site's address from its setting onto the band: the picture carries
// none, and its title is centred.
TEST(ArtworkSpots, InformationPageLeavesTheAddressBandPlainAndCentresItsTitle) {
  const Pixels page = must_load(kResources / "pdx-info.jpg");
  const Rgba band = page.mean(300, 864, 320, 884);
  EXPECT_EQ(page.count(184, 856, 584, 892, [&](Rgba p) { return distance(p, band) > 60; }), 0);
  auto title_ink = [](Rgba p) { return p.r < 90 && p.g > 90 && p.g < 160 && p.b > 110; };
  int left = page.width, right = -1;
  for (int y = 90; y < 230; ++y)
    for (int x = 0; x < page.width; ++x)
      if (title_ink(page.at(x, y))) left = std::min(left, x), right = std::max(right, x);
  ASSERT_LT(left, right);
  EXPECT_NEAR((left + right) / 2.0, 384, 12);
}

// Tiles of the right column lose 31 units on the right, those of the bottom row 24 at the
// bottom: no name may be written there.
TEST(ArtworkSpots, IntroNamesStayInsideTheShownPartOfTheirTiles) {
  for (int k = 1; k <= 12; ++k) {
    SCOPED_TRACE(k);
    const Pixels tile = must_load(kResources / "splace_scrren_img" / (std::to_string(k) + ".png"));
    EXPECT_EQ(tile.count(0, 230, tile.width, tile.height, dark_ink), 0);
    EXPECT_EQ(tile.count(228, 190, tile.width, tile.height, dark_ink), 0);
  }
}

// Each child draws their own picture: no two pages of a question put their outlines in the
// same places, as pages do that reuse one sprite at one spot.
TEST(ArtworkSpots, PondrixPagesOfAQuestionAreComposedApart) {
  for (const char* folder : kBuiltinFolders) {
    SCOPED_TRACE(folder);
    std::vector<std::vector<char>> outlines;
    for (int k = 1;; ++k) {
      const auto file = kResources / "Free Ch Img" / folder / ("pdx" + std::to_string(k) + ".png");
      if (!std::filesystem::exists(file)) break;
      const Pixels page = must_load(file);
      std::vector<char> ink;  // every other pixel of the drawing area
      for (int y = 330; y < page.height - 90; y += 2)
        for (int x = 20; x < page.width - 20; x += 2) ink.push_back(dark_ink(page.at(x, y)));
      outlines.push_back(std::move(ink));
    }
    ASSERT_GE(outlines.size(), 4u);
    for (std::size_t i = 0; i < outlines.size(); ++i) {
      for (std::size_t j = 0; j < i; ++j) {
        int both = 0, either = 0;
        for (std::size_t p = 0; p < outlines[i].size(); ++p) {
          both += outlines[i][p] && outlines[j][p];
          either += outlines[i][p] || outlines[j][p];
        }
        const double shared = either == 0 ? 0 : static_cast<double>(both) / either;
        EXPECT_LT(shared, 0.35) << "pages " << j + 1 << " and " << i + 1;
      }
    }
  }
}

}  // namespace
}  // namespace resource_tests
