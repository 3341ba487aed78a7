// The download scene fetching every question of a package not on the device yet, one
// after another, as the chapter index's offer asks: in order, each marked once it is in
// place, and whatever ends the run (the end, a missing archive, no connection, a full
// device, the back button, the reader taken elsewhere) nothing half-installed is marked
// and what was installed stays.

#include <gtest/gtest.h>

#include <filesystem>

#include "store/install_marks.h"
#include "tests/packages/new_index_fixture.h"
#include "tests/support/pump_until.h"
#include "tests/support/zip_builder.h"

namespace pondrix::test {
namespace {

using px::test::FaultReply;

class EveryQuestionTest : public NewIndexTest {
 protected:
  void serve_questions(int count, size_t padding = 0) {
    for (int n = 1; n <= count; ++n)
      server.on("/sea/sea_pdx" + std::to_string(n) + ".zip",
                FaultReply(200, good_question_archive(n, padding)));
  }
  std::vector<int64_t> marks(int count) {
    std::vector<int64_t> found;
    for (int n = 1; n <= count; ++n) found.push_back(question_mark(n));
    return found;
  }
  static std::string archive(int n) { return "/sea/sea_pdx" + std::to_string(n) + ".zip"; }
};

TEST_F(EveryQuestionTest, FetchesTheQuestionsNotOnTheDeviceInOrderAndOpensTheChapterIndex) {
  install_index_rows(4);
  set_question_install_mark(files(), "sea", 2, true);  // read before
  serve_questions(4);
  enter_for_every_question();
  EXPECT_EQ(side_of_next_screen(), "right");
  ASSERT_TRUE(h.settle());

  EXPECT_EQ(h.scene(), "main_index");
  EXPECT_EQ(service_requests(), (Names{archive(1), archive(3), archive(4)}));
  EXPECT_EQ(marks(4), (std::vector<int64_t>{1, 1, 1, 1}));
  for (int n : {1, 3, 4})
    EXPECT_TRUE(std::filesystem::exists(h.documents() / ("sea_pdx" + std::to_string(n)) /
                                        (std::to_string(n) + "lp.png")));
  EXPECT_TRUE(px::test::list_tree(h.temp()).empty());
  EXPECT_FALSE(indicator());
  EXPECT_EQ(h.alert(), nullptr);
}

TEST_F(EveryQuestionTest, SaysWhichQuestionItIsAtAndFillsTheBarForThePackage) {
  install_index_rows(3);
  serve_questions(3);
  server.on(archive(2), FaultReply(200, good_question_archive(2, 600000)).paced(30000));
  enter_for_every_question();
  ASSERT_TRUE(px::test::pump_until(
      [&] {
        auto bar = h.find_name("progress_bar");
        return h.find_text("Question 2 of 3") && bar && bar->width > 560.0f / 3 + 1;
      },
      [&] { h.advance(33); }, std::chrono::seconds(20), std::chrono::milliseconds(5)));

  const float width = h.find_name("progress_bar")->width;
  EXPECT_LT(width, 560.0f * 2 / 3) << "question 2 is not all there yet";
  EXPECT_EQ(marks(3), (std::vector<int64_t>{1, 0, 0}));
  ASSERT_TRUE(h.settle(30000));
  EXPECT_EQ(marks(3), (std::vector<int64_t>{1, 1, 1}));
}

TEST_F(EveryQuestionTest, AQuestionTheServiceLacksIsPassedOverAndStaysOffered) {
  install_index_rows(3);
  serve_questions(3);
  server.on(archive(2), FaultReply(404, "not here"));
  enter_for_every_question();
  ASSERT_TRUE(h.settle());

  EXPECT_EQ(h.scene(), "main_index");
  EXPECT_EQ(h.alert(), nullptr);
  EXPECT_EQ(marks(3), (std::vector<int64_t>{1, 0, 1}));
  EXPECT_EQ(questions_not_installed(files(), "sea"), std::vector<int>{2});
}

// No connection part way, or a device that cannot take the next archive: the reader is
// told why, the run ends in the chapter index, and the questions fetched before stay.
TEST_F(EveryQuestionTest, NoConnectionOrAFullDeviceEndsTheRunKeepingWhatWasInstalled) {
  struct Case {
    const char* label;
    std::function<void()> break_question_2;
    const char* message;
    Names asked_for;  // question 3 never is
  };
  const Case cases[] = {
      {"cut off",
       [this] { server.on(archive(2), FaultReply(200, good_question_archive(2)).cut_off()); },
       "No internet connection found",
       {archive(1), archive(2)}},
      {"cannot be written",
       [this] { std::filesystem::create_directories(h.temp() / "sea_pdx2.zip.part"); },
       "This download could not be saved on this device",
       {archive(1)}},
  };
  install_index_rows(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    for (int n = 1; n <= 3; ++n) set_question_install_mark(files(), "sea", n, false);
    serve_questions(3);
    c.break_question_2();
    service_requests();
    enter_for_every_question();
    ASSERT_TRUE(h.settle());

    ASSERT_NE(h.alert(), nullptr);
    EXPECT_EQ(h.alert()->message, c.message);
    ASSERT_TRUE(h.press(1));
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.scene(), "main_index");
    EXPECT_EQ(marks(3), (std::vector<int64_t>{1, 0, 0}));
    EXPECT_EQ(service_requests(), c.asked_for);
    std::filesystem::remove_all(h.temp() / "sea_pdx2.zip.part");
    EXPECT_TRUE(px::test::list_tree(h.temp()).empty());
    h.advance(1000);
  }
}

TEST_F(EveryQuestionTest, BackStopsTheQuestionUnderWayAndKeepsTheOnesBefore) {
  install_index_rows(3);
  serve_questions(3);
  server.on(archive(2), FaultReply(200, good_question_archive(2, 600000)).paced(30000));
  enter_for_every_question();
  // Back once the second archive is arriving: its request has reached the service.
  const auto second_asked_for = [&] {
    for (const auto& request : server.requests())
      if (request.target == archive(2)) return true;
    return false;
  };
  ASSERT_TRUE(px::test::pump_until(
      [&] { return h.find_text("Question 2 of 3") != nullptr && second_asked_for(); },
      [&] { h.advance(33); }, std::chrono::seconds(20), std::chrono::milliseconds(5)));
  h.advance(300);

  ASSERT_TRUE(h.tap_name("back_img23"));
  EXPECT_EQ(h.scene(), "main_index");
  EXPECT_EQ(h.entered_from(), "left");
  ASSERT_TRUE(h.settle());
  h.advance(3000);
  EXPECT_EQ(marks(3), (std::vector<int64_t>{1, 0, 0}));
  EXPECT_FALSE(std::filesystem::exists(h.documents() / "sea_pdx2"));
  EXPECT_TRUE(px::test::list_tree(h.temp()).empty());
  EXPECT_EQ(service_requests(), (Names{archive(1), archive(2)}));
}

// Taken elsewhere (the driver's `go`, say), the scene lets the question under way finish
// and be recorded, and asks for no more.
TEST_F(EveryQuestionTest, LeftOtherwiseTheQuestionUnderWayFinishesAndTheRunEnds) {
  install_index_rows(3);
  serve_questions(3);
  server.on(archive(1),
            FaultReply(200, good_question_archive(1)).delayed(std::chrono::milliseconds(600)));
  enter_for_every_question();
  h.go("flair");
  ASSERT_TRUE(h.settle());

  EXPECT_EQ(h.scene(), "flair");
  EXPECT_EQ(marks(3), (std::vector<int64_t>{1, 0, 0}));
  EXPECT_EQ(service_requests(), (Names{archive(1)}));
  EXPECT_TRUE(px::test::list_tree(h.temp()).empty());
}

// From the chapter index's offer, tapped twice as a child does: one run, each archive
// asked for once, and the chapter index back with every row marked on the device.
TEST_F(EveryQuestionTest, TheOfferTappedTwiceFetchesEachQuestionOnceAndTheRowsShowIt) {
  install_index_rows(3);
  serve_questions(3);
  h.state().blk_nm = "sea";
  h.state().block_name_send = "sea";
  h.go("main_index");
  h.advance(100);
  ASSERT_TRUE(h.tap_name("fetch_all"));
  ASSERT_TRUE(h.tap_name("fetch_all"));
  ASSERT_TRUE(h.settle());

  EXPECT_EQ(h.scene(), "main_index");
  EXPECT_EQ(service_requests(), (Names{archive(1), archive(2), archive(3)}));
  h.advance(100);
  for (int n = 1; n <= 3; ++n) {
    auto mark = h.find_name("mark" + std::to_string(n));
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->image_label(), "images/on_device.png");
  }
  EXPECT_FALSE(h.find_name("fetch_all")) << "nothing is left to fetch";
}

TEST_F(EveryQuestionTest, WithEveryQuestionOnTheDeviceItReturnsAtOnce) {
  install_index_rows(2);
  for (int n : {1, 2}) set_question_install_mark(files(), "sea", n, true);
  enter_for_every_question();
  ASSERT_TRUE(h.settle());
  EXPECT_EQ(h.scene(), "main_index");
  EXPECT_TRUE(service_requests().empty());
}

}  // namespace
}  // namespace pondrix::test
