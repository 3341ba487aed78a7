// The download scene over a slow line: the bar and the words of the bytes received, and
// the back button, which stops an archive still arriving and leaves nothing of it behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "packages/download_progress.h"
#include "store/install_marks.h"
#include "tests/packages/new_index_fixture.h"
#include "tests/support/pump_until.h"
#include "tests/support/zip_builder.h"

namespace pondrix::test {
namespace {

using px::test::FaultReply;

TEST(ReceivedText, SaysMegabytesToOneDecimalAndTheWholeOnceKnown) {
  struct Case {
    uint64_t bytes, total;
    const char* text;
  };
  const Case cases[] = {
      {0, 0, "0.0 MB"},
      {0, 4000000, "0.0 MB of 4.0 MB"},
      {1260000, 4000000, "1.3 MB of 4.0 MB"},
      {49999, 0, "0.0 MB"},
      {360000, 0, "0.4 MB"},
      {123456789, 123456789, "123.5 MB of 123.5 MB"},
  };
  for (const Case& c : cases) EXPECT_EQ(received_text(c.bytes, c.total), c.text);
}

class DownloadProgressTest : public NewIndexTest, public ::testing::WithParamInterface<Stage> {
 protected:
  Stage stage() const { return GetParam(); }
  std::string archive_path() const {
    return stage() == Stage::index ? "/sea/sea_index.zip" : "/sea/sea_pdx2.zip";
  }
  // An archive of about 600 kB, 30 kB every 100 ms: two seconds over the line.
  std::string slow_archive() const {
    return stage() == Stage::index ? good_index_archive(600000) : good_question_archive(2, 600000);
  }
  bool marked() { return stage() == Stage::index ? index_mark() == 1 : question_mark(2) == 1; }

  // Runs frames until the bar has moved (some bytes have come, not all).
  void wait_for_some_bytes() {
    ASSERT_TRUE(px::test::pump_until(
        [&] {
          auto bar = h.find_name("progress_bar");
          return bar && bar->width > 0;
        },
        [&] { h.advance(33); }, std::chrono::seconds(20), std::chrono::milliseconds(5)));
  }

  std::string bytes_text() {
    auto words = h.find_name("progress_bytes");
    return words ? words->text_label().value_or("") : "<no node>";
  }
};

INSTANTIATE_TEST_SUITE_P(BothStages, DownloadProgressTest,
                         ::testing::Values(Stage::index, Stage::question), [](const auto& test) {
                           return std::string(test.param == Stage::index ? "index" : "question");
                         });

TEST_P(DownloadProgressTest, TheBarAndTheWordsFollowTheBytesOfTheKnownLength) {
  if (stage() == Stage::question) install_index_rows();
  const std::string archive = slow_archive();
  server.on(archive_path(), FaultReply(200, archive).paced(30000));
  enter(stage());
  wait_for_some_bytes();

  const float width = h.find_name("progress_bar")->width;
  EXPECT_GT(width, 0);
  EXPECT_LT(width, 560) << "not all of it yet";
  EXPECT_NE(bytes_text().find(" of 0.6 MB"), std::string::npos) << bytes_text();
  EXPECT_EQ(h.find_name("progress_count")->text_label(), "") << "one archive alone";
  EXPECT_EQ(h.scene(), "new_index");

  ASSERT_TRUE(h.settle(30000));
  EXPECT_EQ(h.scene(), stage() == Stage::index ? "main_index" : "page1st");
  EXPECT_TRUE(marked());
}

TEST_P(DownloadProgressTest, WithoutALengthTheWordsCountTheBytesAndTheBarWaits) {
  if (stage() == Stage::question) install_index_rows();
  server.on(archive_path(), FaultReply(200, slow_archive()).paced(30000, false));
  enter(stage());
  ASSERT_TRUE(px::test::pump_until([&] { return bytes_text() != "" && bytes_text() != "0.0 MB"; },
                                   [&] { h.advance(33); }, std::chrono::seconds(20),
                                   std::chrono::milliseconds(5)));

  EXPECT_EQ(bytes_text().find(" of "), std::string::npos) << bytes_text();
  EXPECT_EQ(h.find_name("progress_bar")->width, 0);
  ASSERT_TRUE(h.settle(30000));
  EXPECT_TRUE(marked());
}

// The reader goes back to the screen they came from at once, and the device holds
// nothing of the archive: no file in the temporary directory, no folder, no mark, no row.
TEST_P(DownloadProgressTest, BackWhileTheArchiveArrivesStopsItAndLeavesNothing) {
  if (stage() == Stage::question) install_index_rows();
  server.on(archive_path(), FaultReply(200, slow_archive()).paced(30000));
  enter(stage());
  wait_for_some_bytes();
  ASSERT_FALSE(px::test::list_tree(h.temp()).empty()) << "the .part file is being written";

  ASSERT_TRUE(h.tap_name("back_img23"));
  EXPECT_EQ(h.scene(), stage() == Stage::index ? "index_menu2" : "main_index");
  EXPECT_EQ(h.entered_from(), "left");
  EXPECT_FALSE(indicator());
  ASSERT_TRUE(h.settle());
  h.advance(3000);  // the line would have brought the rest by now

  EXPECT_EQ(h.alert(), nullptr);
  EXPECT_FALSE(marked());
  EXPECT_TRUE(px::test::list_tree(h.temp()).empty());
  EXPECT_FALSE(std::filesystem::exists(h.documents() / "sea_index"));
  EXPECT_FALSE(std::filesystem::exists(h.documents() / "sea_pdx2"));
  if (stage() == Stage::index) {
    EXPECT_TRUE(question_rows("sea").empty());
  }
  EXPECT_EQ(service_requests(), std::vector<std::string>{archive_path()});
}

// Once the archive has arrived there is nothing to stop: it is unpacked and recorded, and
// the back tap then takes the reader back instead of on.
TEST_P(DownloadProgressTest, BackWhileTheArchiveIsUnpackedGoesBackOnceItIsInPlace) {
  if (stage() == Stage::question) install_index_rows();
  server.on(archive_path(),
            FaultReply(200, stage() == Stage::index ? good_index_archive(3000000)
                                                    : good_question_archive(2, 3000000)));
  bool looked = false;
  for (int attempt = 0; attempt < 5 && !looked; ++attempt) {
    enter(stage());
    px::test::pump_until(
        [&] { return h.platform().zip().in_flight() != 0 || h.scene() != "new_index"; },
        [&] { h.backend().run_frame(h.platform()); }, std::chrono::seconds(20),
        std::chrono::milliseconds(1));
    if (h.platform().zip().in_flight() == 0) {
      // Unpacked within one frame: back to where it started, for another attempt.
      ASSERT_TRUE(h.settle());
      set_package_install_mark(files(), "sea", false);
      set_question_install_mark(files(), "sea", 2, false);
      continue;
    }
    looked = true;
    auto back = std::dynamic_pointer_cast<px::Button>(h.find_name("back_img23"));
    ASSERT_TRUE(back);
    back->on_release();  // the finger lifts now
    EXPECT_EQ(h.scene(), "new_index") << "the unpacking goes on";
    EXPECT_EQ(side_of_next_screen(), "left");
    EXPECT_EQ(h.scene(), stage() == Stage::index ? "index_menu2" : "main_index");
    ASSERT_TRUE(h.settle());
    EXPECT_TRUE(marked()) << "what arrived whole is installed";
    EXPECT_TRUE(px::test::list_tree(h.temp()).empty());
  }
  EXPECT_TRUE(looked) << "every attempt was unpacked within one frame";
}

}  // namespace
}  // namespace pondrix::test
