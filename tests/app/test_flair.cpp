// The intro: the wall of children's artwork, the four-step cycle that enlarges one
// picture after another with its artist, and the Continue button, on the virtual clock.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/app_harness.h"

namespace pondrix::test {
namespace {

constexpr float kTolerance = 0.01f;

struct Bounds {
  float x, y, w, h;
};

void expect_bounds(const px::Node& node, Bounds want) {
  const px::Box box = node.world_bounds();
  EXPECT_NEAR(box.x, want.x, kTolerance) << node.name;
  EXPECT_NEAR(box.y, want.y, kTolerance) << node.name;
  EXPECT_NEAR(box.w, want.w, kTolerance) << node.name;
  EXPECT_NEAR(box.h, want.h, kTolerance) << node.name;
}

class Intro : public ::testing::Test {
 protected:
  AppHarness h;

  std::shared_ptr<px::Node> artwork(int k) {
    auto node = h.find_image("splace_scrren_img/" + std::to_string(k) + ".png");
    EXPECT_TRUE(node) << "artwork " << k;
    return node;
  }
  float artwork_x_scale(int k) { return artwork(k)->xScale; }
  float shown_alpha(const std::string& image) {
    auto node = h.find_image(image);
    return node ? node->world_alpha() : -1;
  }
  // Moves the clock to `ms` after the intro was built at `built`.
  void advance_to(int64_t built, int64_t ms) { h.advance(built + ms - h.backend().now_ms()); }
  std::vector<std::string> intro_pictures() {
    std::vector<std::string> out;
    for (const TreeEntry& entry : h.tree())
      if (entry.image && entry.image->rfind("splace_scrren_img/", 0) == 0)
        out.push_back(*entry.image);
    return out;
  }
};

TEST_F(Intro, WallShowsTwelvePicturesInTheirPlacesAndDrawingOrder) {
  ASSERT_EQ(h.scene(), "flair");
  // Left edges 0, 270, 539; row centres 125, 390, 655, 920; picture 3 placed by its
  // right edge at 799, picture 12 by its bottom-right corner at (797, 1048).
  const Bounds expected[] = {
      {0, -3, 261, 256},    {270, -3, 260, 256},  {539, -3, 260, 256},  {0, 262, 261, 256},
      {270, 262, 260, 256}, {539, 262, 260, 256}, {0, 527, 260, 256},   {270, 527, 260, 256},
      {539, 527, 260, 256}, {0, 792, 260, 256},   {270, 792, 260, 256}, {537, 792, 260, 256},
  };
  for (int k = 1; k <= 12; ++k) expect_bounds(*artwork(k), expected[k - 1]);

  auto tree = h.tree();
  std::vector<std::string> order;
  size_t last_artwork = 0, first_artist = tree.size();
  for (size_t i = 0; i < tree.size(); ++i) {
    const auto& image = tree[i].image;
    if (!image || image->rfind("splace_scrren_img/", 0) != 0) continue;
    if (image->find("kid") != std::string::npos) {
      first_artist = std::min(first_artist, i);
    } else {
      order.push_back(image->substr(18));
      last_artwork = i;
    }
  }
  EXPECT_EQ(order,
            (std::vector<std::string>{"11.png", "9.png", "8.png", "7.png", "6.png", "5.png",
                                      "4.png", "12.png", "2.png", "3.png", "1.png", "10.png"}));
  EXPECT_LT(last_artwork, first_artist) << "the artists lie above every artwork";
}

TEST_F(Intro, ArtistsAndContinueStartInvisibleAndContinueFadesIn) {
  for (const char* artist : {"kid77.png", "kid22.png", "kid444.png", "kid33.png"})
    EXPECT_EQ(shown_alpha(std::string("splace_scrren_img/") + artist), 0) << artist;
  for (const char* name : {"Mia", "Leo", "Zoe", "Ben"})
    EXPECT_EQ(h.find_text(name)->world_alpha(), 0) << name;
  EXPECT_EQ(h.find_name("continue")->alpha, 0);

  // Not yet shown, so not yet tappable.
  ASSERT_TRUE(h.tap_name("continue"));
  h.advance(300);
  EXPECT_EQ(h.scene(), "flair");

  h.advance(500);  // half way through the fade
  const float half = h.find_name("continue")->alpha;
  EXPECT_GT(half, 0.1f);
  EXPECT_LT(half, 0.9f);
  h.advance(800);
  EXPECT_EQ(h.find_name("continue")->alpha, 1);
  expect_bounds(*h.find_name("continue"), {234, 874, 310, 85});
}

// Each step: its artwork grown to its scale with the anchor at its point, the artist
// picture centred, the first name 93 below on a 70 % white box 170 by 40.
TEST_F(Intro, CycleEnlargesFourArtworksInTurnWithTheirArtists) {
  struct Step {
    int64_t grown_at;  // ms after the intro was built: the step's start + 1000 + 300
    int artwork;
    Bounds grown;
    const char* artist;
    const char* name;
    px::Vec2 artist_at;
  };
  const Step steps[] = {
      {3300, 1, {0, 254 - 128 * 2.059f, 261 * 2.03f, 256 * 2.059f}, "kid77.png", "Mia", {400, 110}},
      {8300,
       10,
       {-5, 779 - 128 * 1.98f, 260 * 2.055f, 256 * 1.98f},
       "kid22.png",
       "Leo",
       {395, 639}},
      {12300,
       3,
       {788 - 260 * 2.0f, 254 - 128 * 2.08f, 260 * 2.0f, 256 * 2.08f},
       "kid444.png",
       "Zoe",
       {398, 104}},
      {16300,
       12,
       {768 - 260 * 1.92f, 1024 - 256 * 1.95f, 260 * 1.92f, 256 * 1.95f},
       "kid33.png",
       "Ben",
       {388, 634}},
  };
  advance_to(0, 1990);
  EXPECT_EQ(artwork_x_scale(1), 1) << "the first step waits 2 s";

  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    advance_to(0, step.grown_at);
    expect_bounds(*artwork(step.artwork), step.grown);
    const std::string artist = std::string("splace_scrren_img/") + step.artist;
    EXPECT_EQ(shown_alpha(artist), 1);
    expect_bounds(*h.find_image(artist), {step.artist_at.x - 85, step.artist_at.y - 75, 170, 150});
    auto caption = h.find_text(step.name);
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->world_alpha(), 1);
    const px::Box text = caption->world_bounds();
    EXPECT_NEAR(text.x + text.w / 2, step.artist_at.x, kTolerance);
    EXPECT_NEAR(text.y + text.h / 2, step.artist_at.y + 93, kTolerance);
    auto box = h.find_name("caption_box" + std::to_string(step.artwork));
    ASSERT_TRUE(box);
    EXPECT_NEAR(box->world_alpha(), 0.7f, kTolerance);
    expect_bounds(*box, {step.artist_at.x - 85, step.artist_at.y + 75, 170, 40});
    // Only this step's artist is shown.
    int shown = 0;
    for (const char* other : {"kid77.png", "kid22.png", "kid444.png", "kid33.png"})
      shown += shown_alpha(std::string("splace_scrren_img/") + other) > 0;
    EXPECT_EQ(shown, 1);
  }

  // 17 s a cycle: artwork 1 grows again from 19 s while artwork 12 shrinks back to its
  // return point, the corner at (800, 1047); artwork 3 already rests at (798, 123).
  advance_to(0, 18990);
  EXPECT_EQ(artwork_x_scale(1), 1);
  expect_bounds(*artwork(3), {538, -5, 260, 256});
  advance_to(0, 20400);
  EXPECT_NEAR(artwork_x_scale(1), 2.03f, kTolerance);
  EXPECT_EQ(shown_alpha("splace_scrren_img/kid77.png"), 1);
  expect_bounds(*artwork(12), {540, 791, 260, 256});
  for (int k : {3, 10, 12}) EXPECT_EQ(artwork_x_scale(k), 1) << k;
}

// Read from the display tree as the driver's `tree` prints it: the drawn widths.
TEST_F(Intro, NextArtworkGrowsWhileThePreviousStillShrinks) {
  const auto drawn_width = [this](const std::string& image) {
    for (const TreeEntry& entry : h.tree())
      if (entry.image == image) return entry.bounds.w;
    return 0.0f;
  };
  advance_to(0, 7500);  // step 1 ended at 7 s
  const float shrinking = drawn_width("splace_scrren_img/1.png") / 261;
  const float growing = drawn_width("splace_scrren_img/10.png") / 260;
  EXPECT_GT(shrinking, 1.2f);
  EXPECT_LT(shrinking, 1.8f);
  EXPECT_GT(growing, 1.2f);
  EXPECT_LT(growing, 1.8f);
  EXPECT_EQ(shown_alpha("splace_scrren_img/kid77.png"), 0) << "faded out in 100 ms";

  advance_to(0, 8100);
  expect_bounds(*artwork(1), {0, -3, 261, 256});
  EXPECT_NEAR(drawn_width("splace_scrren_img/10.png"), 260 * 2.055f, kTolerance);
}

TEST_F(Intro, ContinueDuringAStepLeavesAndNothingOfTheIntroGoesOn) {
  advance_to(0, 3500);  // artwork 1 enlarged, Mia shown
  ASSERT_EQ(shown_alpha("splace_scrren_img/kid77.png"), 1);
  const int64_t switches = h.platform().scenes().switch_count();

  ASSERT_TRUE(h.tap_name("continue"));
  EXPECT_EQ(h.scene(), "index_menu2") << "switched on the release";
  ASSERT_TRUE(h.settle());
  EXPECT_EQ(h.scene(), "index_menu2");

  h.advance(40000);
  EXPECT_EQ(h.scene(), "index_menu2");
  EXPECT_EQ(h.platform().scenes().switch_count(), switches + 1);
  EXPECT_EQ(intro_pictures(), std::vector<std::string>{});
  for (const char* name : {"Mia", "Leo", "Zoe", "Ben", "Continue"})
    EXPECT_FALSE(h.find_text(name)) << name;
}

TEST_F(Intro, EveryVisitStartsAfreshWithArtworkOne) {
  advance_to(0, 9000);  // in step 2
  h.tap_name("continue");
  h.settle();
  h.advance(3000);

  h.go("flair", px::Slide::from_left);  // as the packages screen's back button does
  const int64_t built = h.backend().now_ms() - px::SceneManager::kSlideMs;
  EXPECT_EQ(artwork_x_scale(10), 1);
  EXPECT_EQ(h.find_name("continue")->alpha, 0);

  advance_to(built, 1900);
  for (int k : {1, 3, 10, 12}) EXPECT_EQ(artwork_x_scale(k), 1) << k;
  advance_to(built, 3400);
  EXPECT_NEAR(artwork_x_scale(1), 2.03f, kTolerance);
  EXPECT_EQ(shown_alpha("splace_scrren_img/kid77.png"), 1);
  EXPECT_EQ(artwork_x_scale(10), 1);
}

}  // namespace
}  // namespace pondrix::test
