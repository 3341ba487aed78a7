// Each row of a downloaded package's chapter index shows whether its question is on the
// device, and the index offers to fetch every question that is not.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/reading/reading_fixture.h"

namespace pondrix::test {
namespace {

using OnDeviceMarks = ReadingTest;

const std::vector<std::string> kCaptions = {"Why is the sea salty ?", "Why do waves break ?",
                                            "Why is the sea blue ?", "Why do fish not sleep ?"};

TEST_F(OnDeviceMarks, EachRowShowsWhetherItsQuestionIsOnTheDevice) {
  install_index("sea", kCaptions);
  for (int n : {2, 4}) mark_fetched("sea", n);
  open_chapter_index("sea");

  const std::vector<std::string> expected = {"images/to_fetch.png", "images/on_device.png",
                                             "images/to_fetch.png", "images/on_device.png"};
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(image_of("mark" + std::to_string(n)), expected[size_t(n - 1)]);
  }
  // Row 1 is centred 153 down the screen; its mark 60 by 60 at x 172, 53 below that, on
  // the corner of the row's picture and clear of its caption, which starts at x 205.
  EXPECT_EQ(bounds(h.find_name("mark1")), "142,176 60x60");
  EXPECT_FALSE(h.find_name("mark5"));
  // Drawn last in its row, over the strip; a tap on it opens the row's question.
  ASSERT_TRUE(h.tap_name("mark3"));
  EXPECT_EQ(h.state().zip_index, 3);
  EXPECT_EQ(h.scene(), "new_index");
}

TEST_F(OnDeviceMarks, TheBuiltinQuestionsAreResourcesAndCarryNoMark) {
  open_chapter_index("2013free");
  h.advance(100);
  for (const TreeEntry& entry : h.tree()) EXPECT_FALSE(entry.name.starts_with("mark"));
  EXPECT_FALSE(h.find_name("fetch_all"));
}

TEST_F(OnDeviceMarks, TheOfferToFetchEveryQuestionShowsWhileOneIsMissing) {
  install_index("sea", kCaptions);
  for (int n : {1, 2, 3}) mark_fetched("sea", n);
  open_chapter_index("sea");
  h.advance(100);
  auto offer = h.find_name("fetch_all");
  ASSERT_TRUE(offer);
  EXPECT_EQ(offer->image_label(), "images/fetch_all.png");
  // In the header, between the title and the sound toggle.
  EXPECT_EQ(bounds(offer), "585,5 70x70");

  mark_fetched("sea", 4);
  open_chapter_index("sea");
  h.advance(100);
  EXPECT_FALSE(h.find_name("fetch_all")) << "every question is on the device";
}

TEST_F(OnDeviceMarks, TheOfferAsksTheDownloadSceneForEveryQuestion) {
  install_index("sea", kCaptions);
  open_chapter_index("sea");
  h.advance(100);

  ASSERT_TRUE(h.tap_name("fetch_all"));
  EXPECT_EQ(h.scene(), "new_index");
  EXPECT_EQ(h.entered_from(), "right");
  EXPECT_EQ(h.state().go_from, GoFrom::fetch_every_question);
  EXPECT_EQ(h.state().block_name_send, "sea");
  EXPECT_TRUE(h.platform().native().activity_indicator());
}

}  // namespace
}  // namespace pondrix::test
