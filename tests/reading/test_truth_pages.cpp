// The truth interstitial's timeline in both variants and the controls that cut it
// short, and the truth page with its tall picture and its three buttons.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/reading/question_stage_fixture.h"
#include "tests/support/recording_canvas.h"

namespace pondrix::test {
namespace {

// Taps while the screen slides in land at the footer's fixed places, whatever lies there
// then, rather than on the centre of a button still on its way.
constexpr px::Vec2 kBack{80, 974}, kForward{666, 974};

// The tests reach the two scenes either through the pager, which leaves its own position behind in
// the state, or by filling the state by hand and calling go(), which skips the screens before.
class TruthPages : public QuestionStageTest {
 protected:
  // Enters the interstitial from the pager's last pondrix, as the reader does: by the
  // forward button, or by a left swipe, after which a tap on the interstitial's forward
  // button is a tap of its own rather than the second tap of a double tap.
  void leave_pager_forward(bool by_swipe = false) {
    // Position 5 is the last of the folder's pondrixes, so one more step forward leaves the pager
    // instead of turning to another pondrix.
    open_builtin(kFivePondrixes, 5);
    if (by_swipe)
      swipe(-200);
    else
      ASSERT_TRUE(app().tap_name("forward_button"));
    // A failed ASSERT returns from this helper only; the test that called it runs on.
    ASSERT_EQ(app().scene(), "truth_disp");
  }

  // The state is filled in before go() so that the scene finds it on entry: a truth_toggle of 1
  // picks the backward variant, and prev_scr_truth is the position the pager reopens at.
  void enter_backward(int prev_scr_truth) {
    app().state().blk_nm = "2013free";
    app().state().sel_dr_nm = kFivePondrixes;
    app().state().prev_scr_truth = prev_scr_truth;
    app().state().truth_toggle = 1;
    app().go("truth_disp");
  }

  // Sets no prev_scr_truth, so a test that goes back from here sets it first.
  void open_truth_page(const char* folder) {
    app().state().blk_nm = "2013free";
    app().state().sel_dr_nm = folder;
    app().go("truthpage2");
  }

  // Valid only while the interstitial is up: node() gives null for a name that is not on the
  // screen.
  float banner_left() { return node("banner")->x; }
};

TEST_F(TruthPages, ForwardVariantBringsTheBannerFromTheRightAndTheTruthAt3400) {
  start();
  leave_pager_forward();
  const int64_t entered = now();
  EXPECT_FLOAT_EQ(banner_left(), 668);
  EXPECT_FLOAT_EQ(node("banner")->y, 462);

  app().advance(1000);
  EXPECT_FLOAT_EQ(banner_left(), 209);
  // Now 1990 ms after entry, near the end of the pause: the switch at 3400 less the 1400 ms of a
  // step puts the step's start at 2000.
  app().advance(990);
  EXPECT_FLOAT_EQ(banner_left(), 209);  // the pause
  app().advance(1000);
  EXPECT_LT(banner_left(), 209);  // on its way out to the left

  // The clock stands at 2990, so 410 ms remain and the limit of 1000 leaves room to spare.
  ASSERT_TRUE(run_to_switch(1000));
  EXPECT_EQ(now() - entered, 3400);
  EXPECT_EQ(app().scene(), "truthpage2");
  EXPECT_EQ(entered_from(), "right");
}

TEST_F(TruthPages, BackwardVariantBringsTheBannerFromTheLeftAndReturnsToTheLastPondrix) {
  start();
  enter_backward(5);
  const int64_t entered = now();
  EXPECT_FLOAT_EQ(banner_left(), -200);
  app().advance(2000);
  EXPECT_FLOAT_EQ(banner_left(), 209);
  app().advance(1200);
  // At 3200 ms the banner's left edge is past the 768-wide screen, 200 ms before the switch.
  EXPECT_FLOAT_EQ(banner_left(), 868);  // gone to the right

  ASSERT_TRUE(run_to_switch(1000));
  EXPECT_EQ(now() - entered, 3400);
  EXPECT_EQ(app().scene(), "quespage");
  EXPECT_EQ(entered_from(), "left");
  // This test never opened the pager, so the 5 can only come from the prev_scr_truth given on
  // entry.
  EXPECT_EQ(app().state().scr_coun, 5);
  EXPECT_EQ(pondrix_shown(), std::string(kFivePondrixes) + "pdx5.png");
}

// Each control cancels what is pending and starts its own step: one switch, 1400 ms on.
TEST_F(TruthPages, ControlsStartTheirStepAtOnceAndTheVisitSwitchesOnce) {
  enum class Control { forward_button, left_swipe, back_button, right_swipe };
  struct Case {
    const char* what;
    Control control;
    int64_t at;  // ms after entry: the screen or the banner sliding in, pausing, or stepping
    const char* next;
  };
  // The last case turns a running step round: the forward step would have switched at 3400, but
  // back pressed at 2500 switches to the pager at 2500 + 1400 = 3900.
  const Case cases[] = {
      {"forward button while the screen slides in", Control::forward_button, 100, "truthpage2"},
      {"left swipe while the screen slides in", Control::left_swipe, 0, "truthpage2"},
      {"back button while the screen slides in", Control::back_button, 200, "quespage"},
      {"forward button in the pause", Control::forward_button, 1500, "truthpage2"},
      {"left swipe in the pause", Control::left_swipe, 1500, "truthpage2"},
      {"left swipe while sliding in", Control::left_swipe, 600, "truthpage2"},
      {"back button in the pause", Control::back_button, 1500, "quespage"},
      {"right swipe in the pause", Control::right_swipe, 1500, "quespage"},
      {"back button in the forward step", Control::back_button, 2500, "quespage"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start();
    leave_pager_forward(true);
    app().advance(c.at);
    switch (c.control) {
      case Control::forward_button:
        app().tap(kForward.x, kForward.y);
        break;
      case Control::left_swipe:
        swipe(-200);
        break;
      case Control::back_button:
        app().tap(kBack.x, kBack.y);
        break;
      case Control::right_swipe:
        swipe(200);
        break;
    }
    // Read after the gesture has been played, so the 1400 ms count from its end.
    const int64_t acted = now();
    const int64_t before = switches();
    ASSERT_TRUE(run_to_switch(5000));
    EXPECT_EQ(now() - acted, 1400);
    EXPECT_EQ(app().scene(), c.next);
    // Longer than the whole 3400 ms timeline: a pending switch that was not cancelled would fire
    // in this time and make the count before + 2.
    app().advance(5000);
    EXPECT_EQ(switches(), before + 1);
    if (std::string(c.next) == "quespage") {
      EXPECT_EQ(app().state().scr_coun, 5);
    }
  }
}

// Forty units either way are too short for a swipe. Taken as one at 1500 ms, the drag would bring
// the switch forward to about 2900 instead of 3400.
TEST_F(TruthPages, DragOfFortyChangesNothing) {
  for (float dx : {-40.0f, 40.0f}) {
    SCOPED_TRACE(dx);
    start();
    leave_pager_forward();
    const int64_t entered = now();
    app().advance(1500);
    swipe(dx);
    ASSERT_TRUE(run_to_switch(5000));
    EXPECT_EQ(now() - entered, 3400);
    EXPECT_EQ(app().scene(), "truthpage2");
  }
}

TEST_F(TruthPages, HomeOnTheInterstitialEndsItAtOnce) {
  start();
  leave_pager_forward();
  app().advance(1500);
  ASSERT_TRUE(app().tap_name("home_img"));
  // Checked without advancing the clock: home does not wait for a 1400 ms step.
  EXPECT_EQ(app().scene(), "main_index");
  EXPECT_EQ(entered_from(), "left");
  const int64_t after_home = switches();
  // The timeline had 1900 ms left when home was tapped, so a switch still pending would show up
  // here.
  app().advance(5000);
  EXPECT_EQ(switches(), after_home);
}

TEST_F(TruthPages, TruthPageScrollsItsTallPictureAboveTheFooter) {
  struct Case {
    const char* what;
    bool downloaded;
    std::string picture;
    float height;
    uint16_t pixels_wide = 8, pixels_high = 8;  // of the downloaded truth.jpg
  };
  // The height of a downloaded picture comes from img_height, not from its pixels: 1536x10000
  // fitted to a width of 768 would be 5000 high, yet 4200 is expected, as for the 8x8 file.
  const Case cases[] = {
      {"built-in", false, std::string(kFivePondrixes) + "truth1.png", 3000},
      {"downloaded", true, "animals_pdx3/3truth.jpg", 4200},
      {"downloaded at double resolution", true, "animals_pdx3/3truth.jpg", 4200, 1536, 10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start();
    if (c.downloaded) {
      install_downloaded({}, {});
      px::test::write_jpeg_header((app().documents() / c.picture).string(), c.pixels_wide,
                                  c.pixels_high);
      app().state().blk_nm = kPackage;
      app().state().question_index = kQuestion;
      app().state().img_height = 4200;
      app().go("truthpage2");
    } else {
      open_truth_page(kFivePondrixes);
    }
    // The cast gives null both for a missing node and for one that is not a ScrollView, so the
    // assertion below covers both.
    auto area = std::dynamic_pointer_cast<px::ScrollView>(node("truth_scroll"));
    ASSERT_NE(area, nullptr);
    const px::Box view = area->world_bounds();
    EXPECT_EQ(std::vector<float>({view.x, view.y, view.w, view.h}),
              std::vector<float>({0, 0, 768, 924}));
    auto truth = node("truth_image");
    ASSERT_NE(truth, nullptr);
    EXPECT_EQ(truth->image_label(), c.picture);
    const px::Box box = truth->world_bounds();
    EXPECT_EQ(std::vector<float>({box.x, box.y, box.w, box.h}),
              std::vector<float>({0, 0, 768, c.height}));
    // The content is the picture and 30 units more, less the 924 in view: 3000 + 30 - 924 = 2106
    // for the built-in one, 3306 for the downloaded ones.
    EXPECT_FLOAT_EQ(area->max_scroll(), c.height + 30 - 924);

    // A pull up of 800 - 300 = 500 units scrolls by the same amount, well short of either limit.
    app().drag(384, 800, 384, 300);
    EXPECT_FLOAT_EQ(area->scroll_y(), 500);
  }
}

TEST_F(TruthPages, TruthPageButtonsLeadOnEvenWithoutATruthPicture) {
  struct Case {
    const char* what;
    const char* button;
    const char* next;
    const char* from;
  };
  // Forward and home both end on main_index; only the side it enters from tells them apart.
  const Case cases[] = {{"forward", "forward_button", "main_index", "right"},
                        {"home", "home_img", "main_index", "left"},
                        {"back", "back_img23", "truth_disp", "left"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start();
    app().state().prev_scr_truth = 1;
    open_truth_page(kWithoutTruth);
    EXPECT_EQ(node("truth_image"), nullptr);
    ASSERT_TRUE(app().tap_name(c.button));
    EXPECT_EQ(app().scene(), c.next);
    EXPECT_EQ(entered_from(), c.from);
  }
}

// Unlike the backward test above, nothing is set by hand here: position 5 has to survive the way
// from the pager to the truth and back.
TEST_F(TruthPages, BackFromTheTruthPlaysTheInterstitialBackwardsToThePagerAtItsLastPosition) {
  start();
  leave_pager_forward();
  ASSERT_TRUE(run_to_switch(4000));
  ASSERT_EQ(app().scene(), "truthpage2");
  // The toggle is empty after a forward passage, so the 1 seen further down was set by the back
  // button.
  EXPECT_FALSE(app().state().truth_toggle.has_value());
  finish_slide();

  ASSERT_TRUE(app().tap_name("back_img23"));
  ASSERT_EQ(app().scene(), "truth_disp");
  EXPECT_EQ(entered_from(), "left");
  EXPECT_EQ(app().state().truth_toggle, 1);
  // The backward variant starts at -200, the forward one at 668, so this tells which of them is
  // playing.
  EXPECT_FLOAT_EQ(banner_left(), -200);

  ASSERT_TRUE(run_to_switch(4000));
  EXPECT_EQ(app().scene(), "quespage");
  EXPECT_EQ(entered_from(), "left");
  EXPECT_EQ(pondrix_shown(), std::string(kFivePondrixes) + "pdx5.png");
}

}  // namespace
}  // namespace pondrix::test
