// The road of a downloaded package end to end, against the real content service
// serving the demo packages: the packages screen, the install of the package and of a
// question, the question page, the pondrixes with their thumbnails and large views, the
// like, the truth and back to the chapter index. Once in-process on the harness, once
// as the real `pondrix --headless` driven by a script.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include "content/content_client.h"
#include "store/database.h"
#include "tests/packages/content_service_process.h"
#include "tests/support/app_harness.h"
#include "tests/support/temp_dir.h"

#ifndef PONDRIX_BINARY
#error "PONDRIX_BINARY must name the built pondrix"
#endif

namespace pondrix::test {
namespace {

namespace fs = std::filesystem;

constexpr px::Vec2 kFirstChapterRow{600, 153};
constexpr int kPondrixPages = 6;
constexpr int64_t kContinueShownMs = 1600;  // the intro's Continue button has faded in

std::vector<fs::path> demo_sources() {
  const fs::path root = PONDRIX_DEMO_PACKAGES;
  return {root / "sea", root / "sky"};
}

HarnessOptions options_for(const std::string& url) {
  Settings settings = Settings::from_build();
  settings.service_url = url;
  settings.probe_url = url;
  return {.settings = settings, .day = 12};
}

// What the service counts for `package`, read from its counters endpoint.
CounterRecord service_counts(const std::string& url, const std::string& package) {
  for (const CounterRecord& record :
       parse_counter_records(fetch_text(url + "get_count_like_downloads.php")))
    if (record.id_name == package) return record;
  return {};
}

// One of those counts once it is `expected`, or as it stands after a bound far beyond
// the second in which the service writes a download and the one in which its replies
// read the counts again.
std::string service_count(const std::string& url, const std::string& package,
                          std::string CounterRecord::*count, const std::string& expected) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::string seen = service_counts(url, package).*count;
  while (seen != expected && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    seen = service_counts(url, package).*count;
  }
  return seen;
}

bool fetched_an_archive(const std::vector<px::RequestRecord>& requests) {
  for (const auto& request : requests)
    if (request.url.ends_with(".zip")) return true;
  return false;
}

class DownloadedFlowTest : public ::testing::Test {
 protected:
  DownloadedFlowTest() : service(demo_sources()) {}
  ContentServiceProcess service;
};

class HarnessFlowTest : public DownloadedFlowTest {
 protected:
  HarnessFlowTest() : h(options_for(service.url())) {}

  void settle_on(const std::string& scene) {
    ASSERT_TRUE(h.settle());
    ASSERT_EQ(h.scene(), scene);
  }
  void tap_at(px::Vec2 point) { h.tap(point.x, point.y); }
  int local_likes(const std::string& package) {
    SQLite::Database db(database_path(h.platform().files()));
    SQLite::Statement query(db, "SELECT likes FROM block WHERE name = ?");
    query.bind(1, package);
    return query.executeStep() ? std::stoi(query.getColumn(0).getString()) : -1;
  }

  AppHarness h;
};

TEST_F(HarnessFlowTest, APackageIsInstalledReadAndLikedThenItsQuestionOpensWithoutADownload) {
  h.advance(kContinueShownMs);
  h.tap_image("conti_but.png");
  settle_on("index_menu2");
  ASSERT_TRUE(h.find_name("package:sea"));
  ASSERT_TRUE(h.find_name("package:sky"));

  // The package: its index archive, then the chapter index.
  {
    auto list = std::dynamic_pointer_cast<px::ScrollView>(h.find_name("list"));
    ASSERT_TRUE(list);
    list->scroll_to(h.find_name("package:sea")->y);
    ASSERT_TRUE(h.tap_name("package:sea"));
  }
  settle_on("main_index");
  EXPECT_EQ(service_count(service.url(), "sea", &CounterRecord::download, "1"), "1");
  EXPECT_TRUE(h.find_image("sea_index/sea_index1.png"));

  // The question: its archive, then the question page and the pondrixes.
  tap_at(kFirstChapterRow);
  settle_on("page1st");
  EXPECT_TRUE(h.find_image("sea_pdx1/1lp.png"));
  EXPECT_TRUE(fs::is_empty(h.temp())) << "both archives are gone";
  h.advance(4100);
  settle_on("quespage");
  h.advance(1100);  // the thumbnail and the clouds have arrived
  EXPECT_TRUE(h.find_image("sea_pdx1/1dx1.png"));
  ASSERT_TRUE(h.tap_image("sea_pdx1/1dx1ks.png"));
  EXPECT_TRUE(h.find_image("sea_pdx1/1dx1kb.jpg")) << "the large view";
  ASSERT_TRUE(h.tap_image("sea_pdx1/1dx1kb.jpg"));
  EXPECT_FALSE(h.find_image("sea_pdx1/1dx1kb.jpg"));

  // The like counts on the service and on the device.
  const int likes_before = local_likes("sea");
  ASSERT_TRUE(h.tap_name("like_button"));
  ASSERT_TRUE(h.settle());
  ASSERT_NE(h.alert(), nullptr);
  EXPECT_EQ(h.alert()->message, " Thanks for the like");
  h.press(1);
  EXPECT_EQ(service_count(service.url(), "sea", &CounterRecord::like, "1"), "1");
  EXPECT_EQ(local_likes("sea"), likes_before + 1);

  // Through the pondrixes to the truth and back to the chapter index.
  for (int k = 0; k < kPondrixPages; ++k) {
    ASSERT_TRUE(h.tap_name("forward_button"));
    ASSERT_TRUE(h.settle());
  }
  settle_on("truth_disp");
  h.advance(3500);
  settle_on("truthpage2");
  EXPECT_TRUE(h.find_image("sea_pdx1/1truth.jpg"));
  ASSERT_TRUE(h.tap_name("forward_button"));
  settle_on("main_index");

  // The same question again: straight to its page, once the touched row has shown.
  h.take_requests();
  tap_at(kFirstChapterRow);
  h.advance(200);
  settle_on("page1st");
  EXPECT_FALSE(fetched_an_archive(h.take_requests()));
  EXPECT_EQ(service_count(service.url(), "sea", &CounterRecord::download, "1"), "1");
}

// The same road through the driver, as a maker's QA script runs it. The script stops
// with exit 1 at the first scene that is not the expected one.
TEST_F(DownloadedFlowTest, TheDriverScriptFollowsTheRoadOfAQuestion) {
  px::test::TempDir folders;
  fs::create_directories(folders / "documents");
  fs::create_directories(folders / "temp");
  const fs::path script = fs::path(PONDRIX_TEST_SOURCE_DIR) / "downloaded_flow.script";
  const ChildResult run =
      run_child(PONDRIX_BINARY,
                {"--headless", "--script", script.string(), "--documents",
                 (folders / "documents").string(), "--temp", (folders / "temp").string(),
                 "--service-url", service.url(), "--probe-url", service.url(), "--day", "12"});
  ASSERT_EQ(run.exit_code, 0) << run.out;

  // The script marks its sections with echo; each requests listing follows its mark.
  std::map<std::string, std::string> sections;
  std::string current;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("== ")) {
      current = line.substr(3);
      continue;
    }
    sections[current] += line + "\n";
  }
  EXPECT_NE(sections["refresh"].find("get_block.php?id=2"), std::string::npos);
  EXPECT_NE(sections["install"].find("/sea/sea_index.zip"), std::string::npos);
  EXPECT_NE(sections["chapter index"].find(R"("image":"sea_index/sea_index1.png")"),
            std::string::npos);
  EXPECT_NE(sections["question"].find("/sea/sea_pdx1.zip"), std::string::npos);
  EXPECT_NE(sections["large view"].find(R"("image":"sea_pdx1/1dx1kb.jpg")"), std::string::npos);
  EXPECT_EQ(sections["again"].find(".zip"), std::string::npos) << sections["again"];
  EXPECT_EQ(service_count(service.url(), "sea", &CounterRecord::like, "1"), "1");
  EXPECT_TRUE(fs::is_empty(folders / "temp"));
}

}  // namespace
}  // namespace pondrix::test
