// The contest entry page's way back and its way in for a parent: the home button leads to
// the packages screen; the grown-ups' button, behind the gate, says how to send a drawing
// and opens the contest address of the setting, and nothing of it at one tap.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/contest/contest_fixture.h"
#include "tests/support/grown_up_gate_steps.h"

namespace pondrix::test {
namespace {

using ContestEntryPage = ContestTest;

TEST_F(ContestEntryPage, TheHomeButtonLeadsBackToThePackagesScreen) {
  h.go("pdx_contest_form", px::Slide::from_right);
  auto home = h.find_name("home_img");
  ASSERT_TRUE(home);
  const px::Box box = home->world_bounds();
  EXPECT_FLOAT_EQ(box.x + box.w / 2, 713);
  EXPECT_FLOAT_EQ(box.y + box.h / 2, 48);

  ASSERT_TRUE(h.tap_name("home_img"));
  EXPECT_EQ(h.scene(), "index_menu2");
  EXPECT_LT(incoming_offset(), 0) << "home slides the packages screen in from the left";
}

TEST_F(ContestEntryPage, AParentThroughTheGateLearnsHowToSendADrawingAndWhere) {
  h.go("pdx_contest_form", px::Slide::from_right);
  opened_urls();
  ASSERT_TRUE(h.tap_name("contest_grown_ups"));
  EXPECT_EQ(h.scene(), "pdx_contest_form") << "the button is no tap on the picture";
  EXPECT_TRUE(shown("grown_up_gate"));
  EXPECT_FALSE(shown("sending_a_drawing"));

  ASSERT_TRUE(pass_grown_up_gate(h));
  h.advance(100);
  EXPECT_FALSE(shown("grown_up_gate"));
  ASSERT_TRUE(shown("sending_a_drawing"));
  EXPECT_EQ(h.find_name("sending_title")->text_label(), "How to send a drawing");
  const std::string steps = h.find_name("sending_steps")->text_label().value_or("");
  EXPECT_NE(steps.find("photo"), std::string::npos) << steps;
  EXPECT_EQ(h.find_name("sending_address")->text_label(), kContestUrl);
  EXPECT_TRUE(opened_urls().empty()) << "the address opens only when asked";

  ASSERT_TRUE(h.tap_name("sending_open"));
  h.advance(100);
  EXPECT_EQ(opened_urls(), std::vector<std::string>{kContestUrl});
  EXPECT_EQ(h.scene(), "pdx_contest_form");

  ASSERT_TRUE(h.tap_name("sending_close"));
  h.advance(600);
  EXPECT_FALSE(shown("sending_a_drawing"));
  h.tap(384, 600);  // the picture, as before
  EXPECT_EQ(h.scene(), "web_view_load");
}

// "Not now" returns to the page as the child had it; the panel comes only through the gate.
TEST_F(ContestEntryPage, TheGatesNoLeavesThePageAndOpensNothing) {
  h.go("pdx_contest_form", px::Slide::from_right);
  opened_urls();
  for (int attempt = 0; attempt < 3; ++attempt) {
    ASSERT_TRUE(h.tap_name("contest_grown_ups"));
    ASSERT_TRUE(shown("grown_up_gate"));
    ASSERT_TRUE(h.tap_name("gate_no"));
    h.advance(600);
    EXPECT_FALSE(shown("grown_up_gate"));
    EXPECT_FALSE(shown("sending_a_drawing"));
    EXPECT_EQ(h.scene(), "pdx_contest_form");
  }
  EXPECT_TRUE(opened_urls().empty());
}

}  // namespace
}  // namespace pondrix::test
