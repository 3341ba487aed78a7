// The contest entry page and the information page: where their taps lead, the web-site
// zone, and the sound toggle's `rem_sou` guard around the information page.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/contest/contest_fixture.h"
#include "tests/support/grown_up_gate_steps.h"

namespace pondrix::test {
namespace {

using ContestPages = ContestTest;

// Each point starts again from the entry page, so every tap has to open the list on its own. Later
// rounds still expect count=0, though the app already holds a question from the first.
TEST_F(ContestPages, EntryPageTapAnywhereOpensTheListWithANewFetch) {
  reply_questions(open_questions_reply({{"Draw a dragon"}}));
  struct Point {
    float x, y;
  };
  // The corners lie 2 units inside a 768 by 1024 page, and the last point is its centre.
  const Point corners[] = {{2, 2}, {766, 2}, {2, 1022}, {766, 1022}, {384, 512}};
  for (const Point& p : corners) {
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    h.go("pdx_contest_form", px::Slide::from_right);
    EXPECT_EQ(h.find_name("contest_picture")->image_label(), "images/pdxcontest.jpg");
    // Empties the server's log, so the comparison below sees only what the tap causes.
    service_requests();

    h.tap(p.x, p.y);
    EXPECT_EQ(h.scene(), "web_view_load");
    EXPECT_GT(incoming_offset(), 0) << "slides in from the right";
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(service_requests(),
              (std::vector<std::string>{"/probe", "/get_questions.php?count=0"}));
    EXPECT_TRUE(h.find_text("Draw a dragon"));
  }
}

TEST_F(ContestPages, InformationPageHidesTheBannerAndHoldsTheSoundToggle) {
  // The count is compared with its value before the visit, so hides requested earlier don't
  // matter.
  const int hidden_before = h.platform().ads().hide_requests();
  h.go("info_page", px::Slide::from_right);
  EXPECT_EQ(h.platform().ads().hide_requests(), hidden_before + 1);
  EXPECT_EQ(h.state().rem_sou, 1);
  EXPECT_EQ(h.find_name("info_picture")->image_label(), "pdx-info.jpg");
  EXPECT_EQ(h.find_name("home_img")->image_label(), "images/home_ic7.png");
}

// Only the zone opens the site, and only through the grown-ups' gate.
TEST_F(ContestPages, OnlyTheWebSiteZoneOpensTheSite) {
  h.go("info_page", px::Slide::from_right);
  opened_urls();
  struct Tap {
    const char* where;
    float x, y;
    bool opens;
  };
  // The zone: 400 by 40, centred, from 170 to 130 above the bottom (y 854 to 894).
  const Tap taps[] = {
      {"150 above the bottom, in the middle", 384, 1024 - 150, true},
      {"near the zone's left end", 186, 1024 - 150, true},
      {"near the zone's top", 384, 1024 - 168, true},
      {"120 above the bottom", 384, 1024 - 120, false},
      {"150 from the left edge", 150, 1024 - 150, false},
      {"175 above the bottom", 384, 1024 - 175, false},
      {"the picture elsewhere", 384, 500, false},
      {"the top left corner", 20, 20, false},
  };
  for (const Tap& tap : taps) {
    SCOPED_TRACE(tap.where);
    h.tap(tap.x, tap.y);
    h.advance(100);
    EXPECT_TRUE(opened_urls().empty()) << "nothing leaves the app at one tap";
    if (tap.opens) {
      EXPECT_TRUE(shown("grown_up_gate"));
      ASSERT_TRUE(pass_grown_up_gate(h));
    } else if (shown("grown_up_gate")) {
      ASSERT_TRUE(h.tap_name("gate_no"));  // the read-aloud setting's, in the corner
    }
    h.advance(100);
    EXPECT_EQ(opened_urls(),
              tap.opens ? std::vector<std::string>{kSiteUrl} : std::vector<std::string>{});
    EXPECT_EQ(h.scene(), "info_page") << "the page stays open";
    EXPECT_EQ(h.state().rem_sou, 1);
  }
}

TEST_F(ContestPages, AfterTheHomeButtonThePackagesScreensToggleReactsAgain) {
  h.go("index_menu2");
  ASSERT_TRUE(h.settle());
  h.go("info_page", px::Slide::from_right);

  ASSERT_TRUE(h.tap_name("home_img"));
  EXPECT_EQ(h.state().rem_sou, 0);
  EXPECT_EQ(h.scene(), "index_menu2");
  EXPECT_LT(incoming_offset(), 0) << "home slides the packages screen in from the left";
  ASSERT_TRUE(h.settle());
  // A tap of its own: one close to the home button's as the screen slides in would be
  // the second tap of a double tap.
  h.advance(px::DoubleTapGuard::kWindowMs);

  ASSERT_EQ(h.state().sou, 1);
  ASSERT_TRUE(h.tap_image("images/sound22.png"));
  EXPECT_EQ(h.state().sou, 0);
  EXPECT_TRUE(h.find_image("images/mute22.png"));
}

}  // namespace
}  // namespace pondrix::test
