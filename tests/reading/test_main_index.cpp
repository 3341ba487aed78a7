// The chapter index: which rows it lists for each kind of package, where their parts
// lie, how the list moves, and where a tap on a row leads.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/builtin_package.h"
#include "tests/reading/reading_fixture.h"
#include "tests/support/resources_without.h"

namespace pondrix::test {
namespace {

using ChapterIndex = ReadingTest;

const std::vector<std::string> kAnimalCaptions = {"Why do zebras have stripes, and spots ?",
                                                  "Why can't fish drown ?",
                                                  "Why do owls stay up all night ?"};

px::ScrollView& list_of(AppHarness& h) {
  auto list = std::dynamic_pointer_cast<px::ScrollView>(h.find_name("list"));
  EXPECT_TRUE(list);
  return *list;
}

TEST_F(ChapterIndex, BuiltinPackageListsItsElevenQuestionsWhateverTheDatabaseHolds) {
  install_index("2013free", {"A stored caption ?", "Another stored caption ?"});
  h.state().index_count = 0;

  open_chapter_index("2013free");

  const auto& builtin = builtin_questions();
  for (int n = 1; n <= 11; ++n) {
    SCOPED_TRACE("row " + std::to_string(n));
    const std::string row = std::to_string(n);
    auto caption = h.find_name("caption" + row);
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->text_label(), builtin[static_cast<size_t>(n - 1)].caption);
    EXPECT_EQ(image_of("picture" + row), "Free Ch Img/Index Img/ch" + row + ".png");
    EXPECT_TRUE(h.find_name("row" + row));
  }
  EXPECT_FALSE(h.find_name("row12"));
  EXPECT_FALSE(h.find_name("caption12"));
  EXPECT_FALSE(h.find_text("A stored caption ?"));
  EXPECT_EQ(h.state().index_count, 0) << "the built-in package reads nothing from the database";
}

TEST_F(ChapterIndex, RowBackgroundsFollowTheNineEntryCycleInEveryList) {
  const std::vector<std::string> expected = {
      "index_option2/10.jpg", "index_option2/9.jpg",  "index_option2/7.jpg", "index_option2/6.jpg",
      "index_option2/5.jpg",  "index_option2/4.jpg",  "index_option2/3.jpg", "index_option2/2.jpg",
      "index_option2/1.jpg",  "index_option2/10.jpg", "index_option2/9.jpg", "index_option2/7.jpg"};
  std::vector<std::string> captions;
  for (int n = 1; n <= 12; ++n) captions.push_back("Question " + std::to_string(n) + " ?");
  install_index("twelve", captions);

  for (const std::string package : {"2013free", "twelve"}) {
    SCOPED_TRACE(package);
    open_chapter_index(package);
    const size_t rows = package == "2013free" ? 11 : 12;
    // The rows are made as the list reaches them: the last ones once it is scrolled down.
    for (const float offset : {0.0f, list_of(h).max_scroll()}) {
      list_of(h).scroll_to(offset);
      for (size_t n = 1; n <= rows; ++n) {
        if (!h.find_name("row" + std::to_string(n))) continue;
        EXPECT_EQ(image_of("row" + std::to_string(n)), expected[n - 1]) << "row " << n;
      }
    }
    EXPECT_TRUE(h.find_name("row" + std::to_string(rows))) << "the last row, scrolled down";
  }
}

TEST_F(ChapterIndex, BuiltinRowsAlternateTheirPictureBetweenTheSides) {
  open_chapter_index("2013free");
  // The list starts 83 below the top; row n is centred at 100 + 200 (n - 1) inside it.
  struct Row {
    int n;
    std::string background, picture, caption;
  };
  const Row rows[] = {
      {1, "0,83 768x200", "20,113 140x140", "170,123 600x200"},
      {2, "0,283 768x200", "618,313 140x140", "-2,333 600x200"},
      {3, "0,483 768x200", "20,513 140x140", "170,523 600x200"},
      {10, "0,1883 768x200", "618,1913 140x140", "-2,1933 600x200"},
      {11, "0,2083 768x200", "20,2113 140x140", "170,2123 600x200"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("row " + std::to_string(row.n));
    const std::string n = std::to_string(row.n);
    EXPECT_EQ(bounds(h.find_name("row" + n)), row.background);
    EXPECT_EQ(bounds(h.find_name("picture" + n)), row.picture);
    EXPECT_EQ(bounds(h.find_name("caption" + n)), row.caption);
  }
  auto caption = std::dynamic_pointer_cast<px::Text>(h.find_name("caption1"));
  ASSERT_TRUE(caption);
  EXPECT_EQ(caption->style.font, "Chalkduster");
  EXPECT_FLOAT_EQ(caption->style.size, 36);
  EXPECT_EQ(caption->style.mode, px::TextMode::wrapped);
  EXPECT_EQ(caption->style.align, px::TextAlign::center);
  EXPECT_EQ(caption->style.color.r + caption->style.color.g + caption->style.color.b, 3 * 255);
}

TEST_F(ChapterIndex, DownloadedPackageListsItsStoredCaptionsWithItsUnpackedPictures) {
  install_index("animals", kAnimalCaptions);
  install_index("plants", {"Why are leaves green ?"});
  write_document_png("animals_index/animals_index1.png", 120, 100);
  write_document_png("animals_index/animals_index3.png", 200, 150);  // no picture for 2

  open_chapter_index("animals");

  EXPECT_EQ(h.state().index_count, 4);
  ASSERT_GE(h.state().que.size(), 3u);
  EXPECT_EQ(h.state().que[1], "Why can't fish drown ?");
  // Rows are centred at 70 + 200 (n - 1) in the list, pictures at their own size at x 110.
  struct Row {
    int n;
    std::string background, picture, caption;
  };
  const Row rows[] = {
      {1, "0,53 768x200", "50,103 120x100", "210,103 560x200"},
      {2, "0,253 768x200", "<no node>", "205,303 560x200"},
      {3, "0,453 768x200", "10,478 200x150", "210,503 560x200"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("row " + std::to_string(row.n));
    const std::string n = std::to_string(row.n);
    EXPECT_EQ(bounds(h.find_name("row" + n)), row.background);
    EXPECT_EQ(bounds(h.find_name("picture" + n)), row.picture);
    EXPECT_EQ(bounds(h.find_name("caption" + n)), row.caption);
    EXPECT_EQ(h.find_name("caption" + n)->text_label(), kAnimalCaptions[size_t(row.n - 1)]);
  }
  EXPECT_EQ(image_of("picture3"), "animals_index/animals_index3.png");
  EXPECT_FALSE(h.find_name("row4"));
  EXPECT_FALSE(h.find_text("Why are leaves green ?"));
}

TEST_F(ChapterIndex, PackageWithoutQuestionsKeepsAWorkingHeader) {
  open_chapter_index("nothing_here");

  EXPECT_FALSE(h.find_name("row1"));
  auto title = std::dynamic_pointer_cast<px::Text>(h.find_text("Index"));
  ASSERT_TRUE(title);
  EXPECT_EQ(title->style.mode, px::TextMode::embossed);
  EXPECT_EQ(title->style.font, "helvetica neue");
  EXPECT_FLOAT_EQ(title->style.size, 45);
  const px::Box title_box = title->world_bounds();
  EXPECT_FLOAT_EQ(title_box.x + title_box.w / 2, 389) << "centred on the bar, 778 wide";
  EXPECT_FLOAT_EQ(title_box.y + title_box.h / 2, 40);
  EXPECT_EQ(bounds(h.find_name("header_img")), "0,0 778x80");
  EXPECT_EQ(bounds(h.find_name("back_img23")), "5,5 80x70");
  // 85 % of 90 by 80, centred 55 from the right edge and 40 from the top.
  auto toggle = h.find_name("sound_toggle");
  ASSERT_TRUE(toggle);
  const px::Box toggle_box = toggle->world_bounds();
  EXPECT_FLOAT_EQ(toggle_box.w, 76.5f);
  EXPECT_FLOAT_EQ(toggle_box.h, 68);
  EXPECT_FLOAT_EQ(toggle_box.x + toggle_box.w / 2, 713);
  EXPECT_FLOAT_EQ(toggle_box.y + toggle_box.h / 2, 40);

  ASSERT_TRUE(h.tap_name("sound_img"));
  EXPECT_EQ(h.state().sou, 0);
  EXPECT_TRUE(h.find_image("images/mute22.png"));

  ASSERT_TRUE(h.tap_name("back_img23"));
  EXPECT_EQ(h.scene(), "index_menu2");
  EXPECT_EQ(entered_from(), "left");
}

TEST_F(ChapterIndex, ListMovesOnlyVerticallyAndEndsFiftyBelowTheLastRow) {
  open_chapter_index("2013free");
  px::ScrollView& list = list_of(h);
  EXPECT_EQ(bounds(h.find_name("list")), "0,83 768x1024");

  h.drag(384, 700, 384, 300);
  EXPECT_FLOAT_EQ(list.scroll_y(), 400);

  h.drag(100, 500, 700, 520);
  h.drag(700, 600, 60, 590);
  h.advance(500);
  EXPECT_FLOAT_EQ(list.scroll_y(), 400);
  EXPECT_FLOAT_EQ(list.world_bounds().x, 0);
  EXPECT_EQ(h.scene(), "main_index");
  EXPECT_EQ(h.state().zip_index, 0) << "a sideways drag opens nothing";

  h.drag(384, 900, 384, 100);
  h.drag(384, 900, 384, 100);
  h.drag(384, 900, 384, 100);
  // The last row reaches down to the foot of its caption box, 40 below its background.
  const px::Box last_caption = h.find_name("caption11")->world_bounds();
  const px::Box view = list.world_bounds();
  EXPECT_FLOAT_EQ(list.scroll_y(), list.max_scroll());
  EXPECT_FLOAT_EQ(view.bottom() - last_caption.bottom(), 50);
}

TEST_F(ChapterIndex, BuiltinQuestionOpensItsFolderATenthOfASecondAfterTheTap) {
  struct Case {
    int n;
    const char* folder;
  };
  const Case cases[] = {
      {1, "Free Ch Img/Zebra/"}, {3, "Free Ch Img/Snake/"}, {11, "Free Ch Img/hedgehogs/"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    open_chapter_index("2013free");
    list_of(h).scroll_to(c.n > 4 ? list_of(h).max_scroll() : 0);
    h.platform().native().set_activity_indicator(true);

    ASSERT_TRUE(h.tap_name("row" + std::to_string(c.n)));
    EXPECT_EQ(h.state().zip_index, c.n);
    h.advance(60);
    EXPECT_EQ(h.scene(), "main_index");
    EXPECT_EQ(advance_to_switch(60), "right");
    EXPECT_EQ(h.scene(), "page1st");
    EXPECT_EQ(h.state().sel_dr_nm, c.folder);
    EXPECT_FALSE(h.platform().native().activity_indicator());
  }
}

// The back button lifted in the very frame a tapped question would open leads back: the
// screen stops its pending opening before it leaves.
TEST_F(ChapterIndex, BackLiftedAsAQuestionOpensStillLeadsBack) {
  open_chapter_index("2013free");
  ASSERT_TRUE(h.tap_name("row3"));  // lifted now; the opening is due 3 frames on
  h.backend().run_frame(h.platform());
  ASSERT_TRUE(h.tap_name("back_img23"));  // down, then the lift in the opening's frame
  h.advance(500);
  EXPECT_EQ(h.scene(), "index_menu2");
}

// Where a tap on question 2 of a downloaded package leads, by its fetched mark and the
// input gate. Question 2 has no chapter-index picture: its row works all the same.
struct RouteCase {
  const char* mark;  // "none": the question has no pdx_pkg_index row
  const char* phase;
  const char* scene_at_once;
  const char* scene_later;
  const char* side;  // where the later scene came in from
  int go_from;
  int down;
  Value question_index;
  int que_count;
  bool indicator;
};

void PrintTo(const RouteCase& c, std::ostream* out) {
  *out << "mark " << c.mark << ", phase " << c.phase;
}

class DownloadedQuestionRoute : public ReadingTest,
                                public ::testing::WithParamInterface<RouteCase> {};

TEST_P(DownloadedQuestionRoute, FollowsTheFetchedMark) {
  const RouteCase& c = GetParam();
  install_index("animals", kAnimalCaptions);
  write_document_png("animals_index/animals_index1.png", 120, 100);
  if (std::string(c.mark) == "none") drop_question_row("animals", 2);
  if (std::string(c.mark) == "1") mark_fetched("animals", 2);
  h.state().phase = std::string(c.phase) == "1" ? Value("1") : Value(0);
  h.platform().native().set_activity_indicator(std::string(c.scene_later) == "page1st");
  open_chapter_index("animals");

  ASSERT_TRUE(h.tap_name("row2"));
  EXPECT_EQ(h.scene(), c.scene_at_once);
  // The download scene runs on by itself; what the tap handed it is read at once.
  const std::string side =
      std::string(c.scene_at_once) == "new_index" ? entered_from() : advance_to_switch(1000);
  EXPECT_EQ(h.scene(), c.scene_later);
  EXPECT_EQ(side, c.side);
  EXPECT_EQ(h.state().zip_index, 2);
  EXPECT_EQ(h.state().down, Value(c.down));
  EXPECT_EQ(h.state().go_from, c.go_from);
  EXPECT_EQ(h.state().question_index, c.question_index);
  EXPECT_EQ(h.state().que_count, c.que_count);
  EXPECT_EQ(h.platform().native().activity_indicator(), c.indicator);
}

INSTANTIATE_TEST_SUITE_P(
    ChapterIndex, DownloadedQuestionRoute,
    ::testing::Values(
        RouteCase{"none", "1", "new_index", "new_index", "right", 3, 0, Value(""), 0, true},
        RouteCase{"0", "1", "new_index", "new_index", "right", 3, 0, Value(""), 0, true},
        RouteCase{"0", "0", "new_index", "new_index", "right", 3, 0, Value(""), 0, true},
        RouteCase{"1", "1", "main_index", "page1st", "right", 4, 1, Value(2), 8, false},
        RouteCase{"1", "0", "main_index", "main_index", "none", 1, 1, Value(""), 0, false}),
    [](const ::testing::TestParamInfo<RouteCase>& test_case) {
      return std::string("mark_") + test_case.param.mark + "_phase_" + test_case.param.phase;
    });

// Package names come from the content service. Where a name is not a safe path part the
// chapter index still lists its stored questions, but names no picture with it, however
// a careless join of the name would have found one.
class UnsafePackageName : public ReadingTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(UnsafePackageName, NamesNoPictureOutsideTheDocuments) {
  const std::string name = GetParam();
  install_index(name, {"Why is the sky blue ?"});
  const std::filesystem::path joined = h.documents() / (name + "_index") / (name + "_index1.png");
  px::test::write_png(joined.lexically_normal().string(), 100, 100);

  open_chapter_index(name);

  EXPECT_TRUE(h.find_text("Why is the sky blue ?"));
  EXPECT_FALSE(h.find_name("picture1"));
  for (const auto& file : shown_picture_files()) {
    EXPECT_TRUE(inside_app_folders(file)) << file;
    EXPECT_NE(std::filesystem::path(file).lexically_normal(), joined.lexically_normal());
  }
  ASSERT_TRUE(h.tap_name("row1"));
  EXPECT_EQ(h.scene(), "new_index");
}

INSTANTIATE_TEST_SUITE_P(ChapterIndex, UnsafePackageName,
                         ::testing::Values("../x", "a/b", "", "..", "x/../../y"),
                         [](const ::testing::TestParamInfo<const char*>& test_case) {
                           return "name_" + std::to_string(test_case.index);
                         });

// The tap belongs to the row, not to its strip picture: row 3 of the built-in list
// opens without its background "index_option2/7.jpg".
TEST(ChapterIndexWithoutStrips, ARowWhoseStripIsMissingStillOpens) {
  ResourcesWithout resources({"index_option2/7.jpg"});
  AppHarness h({.resources = resources.path()});
  h.state().blk_nm = "2013free";
  h.state().block_name_send = "2013free";
  h.go("main_index");
  EXPECT_FALSE(h.find_name("row3"));  // no strip is drawn
  ASSERT_TRUE(h.find_name("caption3"));

  // The list starts 83 below the top; row 3 is centred 500 into it. Its right end
  // holds neither picture nor caption.
  h.tap(750, 83 + 500 - 90);
  EXPECT_EQ(h.state().zip_index, 3);
  h.advance(1000);
  EXPECT_EQ(h.scene(), "page1st");
  EXPECT_EQ(h.state().sel_dr_nm, "Free Ch Img/Snake/");
}

}  // namespace
}  // namespace pondrix::test
