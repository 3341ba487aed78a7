// What a publication killed half-way leaves in the data folder, made here as such a
// run leaves it: a staging folder with its half-built archives, and a package folder
// moved into place whose catalogue row was never committed. The next add-package and
// serve at start clear it, and the service never hands out an unpublished archive.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "service/authoring/package_publisher.h"
#include "service/authoring/publication_recovery.h"
#include "service/authoring/staging_folder.h"
#include "tests/service/author_folder_builder.h"
#include "tests/service/http_exchange.h"
#include "tests/service/running_service.h"
#include "tests/service/tool_process.h"
#include "tests/support/temp_dir.h"

namespace pondrix::content::test {
namespace {

namespace fs = std::filesystem;

class InterruptedPublicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write_author_folder(sources / "sky", folder_recipe("sky"));
    write_author_folder(sources / "sea", folder_recipe("sea"));
    ASSERT_TRUE(add_package(data.path(), sources / "sky").ok());
  }

  fs::path files() const { return files_folder(data.path()); }

  // The package folder of a run killed after moving it into place, before commit.
  void leave_orphan(const std::string& name) const {
    write_file(files() / name / (name + "_index.zip"), "half a publication");
    write_file(files() / name / (name + "_pdx1.zip"), "half a publication");
  }

  // The staging folder of a run killed while building its archives.
  fs::path leave_staging() const {
    const fs::path staging = files() / ".staging-Q7x2Lp";
    write_file(staging / "sea" / "sea_index.zip", "half built");
    return staging;
  }

  px::test::TempDir data;
  px::test::TempDir sources;
};

TEST_F(InterruptedPublicationTest, RetryPublishesOverTheOrphanFolder) {
  leave_orphan("sea");
  ::testing::internal::CaptureStderr();
  const PublishOutcome outcome = add_package(data.path(), sources / "sea");
  const std::string log = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(outcome.ok()) << outcome.problems.front();
  EXPECT_NE(read_file(files() / "sea/sea_index.zip"), "half a publication");
  EXPECT_NE(log.find("sea: its publication was interrupted"), std::string::npos) << log;
}

TEST_F(InterruptedPublicationTest, NextRunRemovesAbandonedStagingButNotOneInUse) {
  const fs::path abandoned = leave_staging();
  const StagingFolder in_use(files());  // a publication still at work
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(add_package(data.path(), sources / "sea").ok());
  ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(fs::exists(abandoned));
  EXPECT_TRUE(fs::is_directory(in_use.path()));
  for (const auto& entry : fs::directory_iterator(files())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "sky" || name == "sea" || entry.path() == in_use.path()) << name;
  }
}

TEST_F(InterruptedPublicationTest, RecoveryLeavesPublishedAndForeignEntriesAlone) {
  leave_orphan("sea");
  write_file(files() / "README.txt", "notes of the maker");
  fs::create_directory(files() / "lost+found");
  SqliteContentStore store(content_database(data.path()));
  const RecoveryReport report = recover_interrupted_publication(data.path(), store);
  EXPECT_TRUE(report.failed.empty());
  ASSERT_EQ(report.removed.size(), 1u);
  EXPECT_FALSE(fs::exists(files() / "sea"));
  EXPECT_TRUE(fs::exists(files() / "sky/sky_index.zip"));
  EXPECT_TRUE(fs::exists(files() / "README.txt"));
  EXPECT_TRUE(fs::exists(files() / "lost+found"));
}

TEST_F(InterruptedPublicationTest, ServeClearsTheDebrisAtStart) {
  leave_orphan("sea");
  const fs::path abandoned = leave_staging();
  ServingTool serving({"serve", "--data", data.path().string(), "--port", "0"});
  ASSERT_TRUE(serving.first_line().starts_with("listening on")) << serving.first_line();
  EXPECT_FALSE(fs::exists(files() / "sea"));
  EXPECT_FALSE(fs::exists(abandoned));
  EXPECT_TRUE(fs::exists(files() / "sky/sky_index.zip"));
  EXPECT_EQ(serving.stop(SIGTERM), 0);
}

// Debris that appears while the service runs is not served until it is cleared.
TEST(UnpublishedArchiveTest, ArchivesOfAFolderWithoutACatalogueRowAreNotServed) {
  RunningService service;
  service.publish(folder_recipe("sky"));
  write_file(service.data() / "files/sea/sea_index.zip", "half a publication");
  write_file(service.data() / "files/sea/sea_pdx1.zip", "half a publication");
  EXPECT_EQ(http_get(service.port(), "/sea/sea_index.zip").status, 404);
  EXPECT_EQ(http_get(service.port(), "/sea/sea_pdx1.zip").status, 404);
  EXPECT_EQ(http_get(service.port(), "/sky/sky_pdx1.zip").status, 200);
  EXPECT_EQ(http_get(service.port(), "/sky/sky_index.zip").status, 200);
  EXPECT_EQ(service.downloads_of("sky"), 1);
}

}  // namespace
}  // namespace pondrix::content::test
