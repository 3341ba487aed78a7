// A package its author fixed after a reader installed it, end to end against the real
// content service: the reader keeps reading the installed version until the refresh
// of a later day learns of the new one from the counters; the package's picture is
// then the new one, and the next tap installs the new version, whose questions replace
// the earlier ones. Offline, that tap opens the version on the device instead.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include "store/database.h"
#include "tests/packages/content_service_process.h"
#include "tests/support/app_harness.h"
#include "tests/support/temp_dir.h"

namespace pondrix::test {
namespace {

namespace fs = std::filesystem;

constexpr px::Vec2 kFirstChapterRow{600, 153};
constexpr int64_t kContinueShownMs = 1600;
const char* const kEarlierCaption = "Why is the sea salty ?";
const char* const kFixedCaption = "Why is the sea so salty?";

// The demo's sea package without its page texts, which would only slow its publication.
fs::path sea_folder(const fs::path& into) {
  const fs::path folder = into / "sea";
  fs::copy(fs::path(PONDRIX_DEMO_PACKAGES) / "sea", folder, fs::copy_options::recursive);
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.path().filename().string().ends_with("_words.txt")) fs::remove(entry.path());
  return folder;
}

std::string file_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class PackageUpdateFlowTest : public ::testing::Test {
 protected:
  PackageUpdateFlowTest()
      : source(sea_folder(authors.path())),
        service(std::in_place, std::vector<fs::path>{source}),
        h(options()) {}

  HarnessOptions options() const {
    Settings settings = Settings::from_build();
    settings.service_url = service->url();
    settings.probe_url = service->url();
    return {.settings = settings, .day = 12};
  }

  void settle_on(const std::string& scene) {
    ASSERT_TRUE(h.settle());
    ASSERT_EQ(h.scene(), scene);
  }

  // A reader's tap, not the second half of a double tap on the row tapped before.
  void tap_package() {
    h.advance(px::DoubleTapGuard::kWindowMs);
    auto list = std::dynamic_pointer_cast<px::ScrollView>(h.find_name("list"));
    ASSERT_TRUE(list);
    list->scroll_to(h.find_name("package:sea")->y);
    ASSERT_TRUE(h.tap_name("package:sea"));
  }

  // The reader installs sea and reads its first question; then the author fixes the
  // first caption, redraws the list picture and drops the third question.
  void install_then_update() {
    h.advance(kContinueShownMs);
    h.tap_image("conti_but.png");
    settle_on("index_menu2");
    tap_package();
    settle_on("main_index");
    ASSERT_TRUE(h.find_text(kEarlierCaption));
    h.tap(kFirstChapterRow.x, kFirstChapterRow.y);
    settle_on("page1st");
    ASSERT_TRUE(fs::exists(h.documents() / "sea_pdx1/1lp.png"));

    write(source / "q1/question.txt", std::string(kFixedCaption) + "\n");
    fs::copy_file(fs::path(PONDRIX_DEMO_PACKAGES) / "sky/list.png", source / "list.png",
                  fs::copy_options::overwrite_existing);
    fs::remove_all(source / "q3");
    const ChildResult updated = service->update(source);
    ASSERT_EQ(updated.exit_code, 0) << updated.out;
  }

  // The next day's first visit of the packages screen, which refreshes.
  void visit_next_day() {
    h.platform().device().set_day_of_month(13);
    h.go("index_menu2");
    settle_on("index_menu2");
  }

  std::optional<int64_t> install_mark() {
    SQLite::Database db(database_path(h.platform().files()));
    SQLite::Statement query(db, "SELECT hasdownload FROM block WHERE name = 'sea'");
    if (!query.executeStep() || query.getColumn(0).isNull()) return std::nullopt;
    return query.getColumn(0).getInt64();
  }

  int stored_questions() {
    SQLite::Database db(database_path(h.platform().files()));
    return db.execAndGet("SELECT count(*) FROM index_que WHERE block_nm = 'sea'").getInt();
  }

  static void write(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  }

  px::test::TempDir authors;
  fs::path source;
  std::optional<ContentServiceProcess> service;
  AppHarness h;
};

TEST_F(PackageUpdateFlowTest, TheNextTapAfterTheRefreshInstallsTheNewVersion) {
  install_then_update();
  // The same day: nothing is asked for, the installed version opens as it was.
  h.go("index_menu2");
  settle_on("index_menu2");
  tap_package();
  settle_on("main_index");
  EXPECT_TRUE(h.find_text(kEarlierCaption));

  visit_next_day();
  EXPECT_EQ(install_mark(), 0) << "the new version is offered";
  EXPECT_EQ(file_text(h.documents() / "block3.png"),
            file_text(fs::path(PONDRIX_DEMO_PACKAGES) / "sky/list.png"))
      << "the package shows its new picture";
  EXPECT_EQ(stored_questions(), 3) << "the installed version stays until the tap";

  h.take_requests();
  tap_package();
  settle_on("main_index");
  EXPECT_TRUE(h.find_text(kFixedCaption));
  EXPECT_FALSE(h.find_text(kEarlierCaption));
  EXPECT_EQ(stored_questions(), 2) << "the new version's questions replace the earlier ones";
  EXPECT_EQ(install_mark(), 1);
  EXPECT_FALSE(fs::exists(h.documents() / "sea_pdx1")) << "the earlier question's pictures";

  h.tap(kFirstChapterRow.x, kFirstChapterRow.y);
  settle_on("page1st");
  bool fetched = false;
  for (const auto& request : h.take_requests()) fetched |= request.url.ends_with("sea_pdx1.zip");
  EXPECT_TRUE(fetched) << "the first question is fetched in its new version";

  // A later refresh with no new version offers nothing again.
  h.platform().device().set_day_of_month(14);
  h.go("index_menu2");
  settle_on("index_menu2");
  EXPECT_EQ(install_mark(), 1);
}

TEST_F(PackageUpdateFlowTest, OfflineTheTapOpensTheVersionOnTheDevice) {
  install_then_update();
  visit_next_day();
  ASSERT_EQ(install_mark(), 0);
  service.reset();  // the service is gone: the device is as good as offline

  tap_package();
  ASSERT_TRUE(h.settle());
  ASSERT_NE(h.alert(), nullptr);
  EXPECT_EQ(h.alert()->message, "No internet connection found");
  h.press(1);
  settle_on("main_index");
  EXPECT_TRUE(h.find_text(kEarlierCaption)) << "the installed version is read on";
  EXPECT_EQ(stored_questions(), 3);
  h.tap(kFirstChapterRow.x, kFirstChapterRow.y);
  h.advance(200);  // an installed question's row shows its touch first
  settle_on("page1st");
  EXPECT_TRUE(h.find_image("sea_pdx1/1lp.png")) << "its question is still on the device";
}

}  // namespace
}  // namespace pondrix::test
