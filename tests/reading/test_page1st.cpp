// The question page: its pictures for each kind of package, the automatic step to the
// pondrixes after four seconds, and the swipes that leave it earlier.

#include <gtest/gtest.h>

#include <string>

#include "tests/reading/reading_fixture.h"

namespace pondrix::test {
namespace {

class QuestionPage : public ReadingTest {
 protected:
  void show_builtin_question(const char* folder) {
    h.state().blk_nm = "2013free";
    h.state().sel_dr_nm = folder;
    h.go("page1st");
  }

  void show_downloaded_question(const std::string& package, Value number) {
    h.state().blk_nm = package;
    h.state().question_index = number;
    h.go("page1st");
  }

  // A touch that goes down, moves by dx and is lifted, or taken away by the system.
  void swipe(float dx, bool cancelled) {
    const px::Vec2 down{400, 500}, up{400 + dx, 510};
    auto& platform = h.platform();
    platform.queue_touch({px::TouchPhase::began, down, down, 5});
    h.backend().run_frame(platform);
    platform.queue_touch({px::TouchPhase::moved, up, down, 5});
    h.backend().run_frame(platform);
    platform.queue_touch(
        {cancelled ? px::TouchPhase::cancelled : px::TouchPhase::ended, up, down, 5});
    h.backend().run_frame(platform);
  }

  int64_t switches() { return h.platform().scenes().switch_count(); }
};

TEST_F(QuestionPage, BuiltinQuestionFromItsRowShowsItsPicturesAndMovesOnAfterFourSeconds) {
  open_chapter_index("2013free");
  ASSERT_TRUE(h.tap_name("row3"));
  ASSERT_EQ(advance_to_switch(200), "right");
  ASSERT_EQ(h.scene(), "page1st");
  const int64_t entered = h.backend().now_ms();
  finish_slide();

  EXPECT_EQ(image_of("background"), "Free Ch Img/Snake/background.png");
  EXPECT_EQ(bounds(h.find_name("background")), "0,0 768x1024");
  EXPECT_EQ(image_of("question_picture"), "Free Ch Img/Snake/home.png");
  EXPECT_EQ(bounds(h.find_name("question_picture")), "0,25 768x874");
  EXPECT_EQ(h.state().scr_coun, 1);

  h.advance(entered + 3950 - h.backend().now_ms());
  EXPECT_EQ(h.scene(), "page1st");
  EXPECT_EQ(advance_to_switch(100), "right");
  EXPECT_EQ(h.scene(), "quespage");
}

TEST_F(QuestionPage, DownloadedQuestionShowsItsUnpackedPictures) {
  px::test::write_jpeg_header((h.documents() / "animals_pdx2/2bg.jpg").string(), 384, 512);
  write_document_png("animals_pdx2/2lp.png", 100, 120);
  write_document_png("animals_pdx1/1lp.png", 100, 120);
  h.platform().native().set_activity_indicator(true);

  for (const Value& number : {Value(2), Value("2")}) {
    SCOPED_TRACE(number.to_json().dump());
    h.state().scr_coun = 0;
    show_downloaded_question("animals", number);

    EXPECT_FALSE(h.platform().native().activity_indicator());
    EXPECT_EQ(image_of("background"), "animals_pdx2/2bg.jpg");
    EXPECT_EQ(bounds(h.find_name("background")), "0,0 768x1024");
    EXPECT_EQ(image_of("question_picture"), "animals_pdx2/2lp.png");
    EXPECT_EQ(bounds(h.find_name("question_picture")), "0,0 768x924");
    EXPECT_EQ(h.state().scr_coun, 2);
  }
}

TEST_F(QuestionPage, MissingPicturesLeaveAPageThatStillMovesOn) {
  show_downloaded_question("animals", 5);
  EXPECT_FALSE(h.find_name("background"));
  EXPECT_FALSE(h.find_name("question_picture"));
  h.advance(4000);
  EXPECT_EQ(h.scene(), "quespage");

  show_downloaded_question("animals", 5);
  swipe(60, false);
  EXPECT_EQ(h.scene(), "main_index");
}

struct SwipeCase {
  const char* name;
  float dx;
  bool cancelled;
  const char* scene_after_swipe;
  const char* side;  // where the next scene came from
};

void PrintTo(const SwipeCase& c, std::ostream* out) {
  *out << c.name;
}

class QuestionPageSwipe : public QuestionPage, public ::testing::WithParamInterface<SwipeCase> {};

// One second after entry; the page switches once at most, by the swipe or by the timer.
TEST_P(QuestionPageSwipe, LeavesOnceOrLetsTheTimerRun) {
  const SwipeCase& c = GetParam();
  show_builtin_question("Free Ch Img/Snake/");
  h.advance(1000);
  const int64_t before = switches();

  swipe(c.dx, c.cancelled);
  EXPECT_EQ(h.scene(), c.scene_after_swipe);
  const bool switched = std::string(c.scene_after_swipe) != "page1st";
  EXPECT_EQ(switches(), before + (switched ? 1 : 0));
  if (switched) {
    EXPECT_EQ(entered_from(), c.side);
  }

  h.advance(4000);
  EXPECT_EQ(switches(), before + 1);
  EXPECT_EQ(h.scene(), switched ? c.scene_after_swipe : "quespage");
}

INSTANTIATE_TEST_SUITE_P(
    QuestionPage, QuestionPageSwipe,
    ::testing::Values(SwipeCase{"left_by_40", -40, false, "page1st", ""},
                      SwipeCase{"right_by_40", 40, false, "page1st", ""},
                      SwipeCase{"left_by_41", -41, false, "quespage", "right"},
                      SwipeCase{"right_by_41", 41, false, "main_index", "left"},
                      SwipeCase{"left_cancelled", -120, true, "quespage", "right"},
                      SwipeCase{"right_cancelled", 120, true, "main_index", "left"}),
    [](const ::testing::TestParamInfo<SwipeCase>& test_case) { return test_case.param.name; });

// The lift is delivered before the timers of its frame fire: a swipe back lifted in the
// very frame the four seconds are up still leads back, not on.
TEST_F(QuestionPage, SwipeLiftedAsTheFourSecondsEndWinsOverTheTimer) {
  show_builtin_question("Free Ch Img/Snake/");  // built in this frame
  constexpr int kFramesToTheTimer = 4 * px::kFramesPerSecond;
  for (int frame = 1; frame <= kFramesToTheTimer - 3; ++frame) h.backend().run_frame(h.platform());
  const int64_t before = switches();

  swipe(120, false);  // three frames: down, move, lift in the timer's frame
  h.advance(1000);
  EXPECT_EQ(h.scene(), "main_index");
  EXPECT_EQ(switches(), before + 1);
}

TEST_F(QuestionPage, ClosedInputGateHoldsTheTimerButNotTheSwipe) {
  h.state().phase = 0;
  show_builtin_question("Free Ch Img/Snake/");
  h.advance(4500);
  EXPECT_EQ(h.scene(), "page1st");

  h.state().phase = "1";
  h.advance(5000);
  EXPECT_EQ(h.scene(), "page1st") << "the timer fires once only";

  h.state().phase = 0;
  swipe(-100, false);
  EXPECT_EQ(h.scene(), "quespage");
}

// However the package is named, the page draws nothing from outside the documents.
TEST_F(QuestionPage, UnsafePackageNamesNameNoPicture) {
  for (const char* name : {"../x", "a/b", ""}) {
    SCOPED_TRACE(name);
    const std::filesystem::path joined = h.documents() / (std::string(name) + "_pdx1") / "1lp.png";
    write_document_png(joined.lexically_relative(h.documents()).string(), 100, 100);
    px::test::write_png(joined.lexically_normal().string(), 100, 100);

    show_downloaded_question(name, 1);
    EXPECT_FALSE(h.find_name("question_picture"));
    for (const auto& file : shown_picture_files()) EXPECT_TRUE(inside_app_folders(file)) << file;
  }
}

}  // namespace
}  // namespace pondrix::test
