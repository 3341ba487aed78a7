// The disk is too full for a package archive: for what it unpacks to, found before
// anything is written; for its many small files, found when no more files can be made;
// or for the download itself. The install fails as one that found no space, no file of
// the archive is left, half written or whole, and the database keeps every row and mark
// it had. The full folder is a small tmpfs.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "content/content_client.h"
#include "packages/package_install.h"
#include "platform/zip_extraction.h"
#include "tests/faults/fault_fixture.h"
#include "tests/faults/small_folder.h"
#include "tests/support/app_harness.h"
#include "tests/support/fault_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_builder.h"

namespace pondrix::faults {
namespace {

namespace fs = std::filesystem;
using px::test::file_entry;

constexpr uint64_t kFolderBytes = 2u << 20;
// Pictures do not compress, so the archive is as large as what it unpacks to.
constexpr size_t kPictureBytes = 768u << 10;
constexpr int kPictures = 4;

std::string photo_noise(unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(kPictureBytes, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

struct FullDiskCase {
  const char* name;
  std::string package;
  int question;              // 0: the package's index archive
  bool small_files = false;  // many tiny pictures, in a folder with few file slots
};

// Room for many more bytes than the small pictures take, but not for their number.
constexpr uint64_t kFileSlots = 24;
constexpr int kSmallPictures = 40;

void PrintTo(const FullDiskCase& c, std::ostream* out) {
  *out << c.name;
}

std::string archive_path(const FullDiskCase& c) {
  const std::string stem =
      c.question == 0 ? c.package + "_index" : c.package + "_pdx" + std::to_string(c.question);
  return "/" + c.package + "/" + stem + ".zip";
}

std::vector<px::test::ZipEntry> archive_entries(const FullDiskCase& c) {
  const std::string n = std::to_string(c.question);
  std::vector<px::test::ZipEntry> entries;
  if (c.small_files) {
    for (int k = 1; k <= kSmallPictures; ++k)
      entries.push_back(
          file_entry(c.package + "_pdx" + n + "/" + n + "dx" + std::to_string(k) + ".png",
                     photo_noise(k).substr(0, 300)));
    return entries;
  }
  if (c.question == 0) {
    const std::string folder = c.package + "_index/";
    entries.push_back(file_entry(folder + c.package + "_index.csv",
                                 "1|" + c.package + "|a.png|Why is the sky blue?|1|1\n"));
    for (int k = 1; k <= kPictures; ++k)
      entries.push_back(
          file_entry(folder + c.package + "_index" + std::to_string(k) + ".png", photo_noise(k)));
  } else {
    const std::string folder = c.package + "_pdx" + n + "/";
    for (int k = 1; k <= kPictures; ++k)
      entries.push_back(file_entry(folder + n + "dx" + std::to_string(k) + ".png", photo_noise(k)));
  }
  return entries;
}

class FullDiskTest : public ::testing::TestWithParam<FullDiskCase> {
 protected:
  FullDiskTest()
      : harness_({.startup = false}),
        documents_(harness_.documents(), kFolderBytes, GetParam().small_files ? kFileSlots : 0),
        client_(harness_.platform().http(), harness_.platform().native(), server_.url("/"),
                server_.url("/probe")) {}

  void SetUp() override {
    if (!documents_.mounted()) GTEST_SKIP() << documents_.why_not();
    fill_store(harness_.platform().files());
  }

  // The archive unpacks where there is room: only the space stops it below.
  void expect_sound() {
    px::test::TempDir roomy;
    px::test::write_zip(roomy / "archive.zip", archive_entries(GetParam()));
    fs::create_directories(roomy / "out");
    EXPECT_TRUE(px::extract_zip((roomy / "archive.zip").string(), (roomy / "out").string()).ok);
  }

  std::optional<InstallOutcome> install(const FullDiskCase& c) {
    std::optional<InstallOutcome> outcome;
    auto done = [&outcome](InstallOutcome o) { outcome = o; };
    if (c.question == 0)
      install_package_index(harness_.platform(), client_, c.package, done);
    else
      install_question_archive(harness_.platform(), client_, c.package, c.question, done);
    EXPECT_TRUE(harness_.settle());
    return outcome;
  }

  px::test::FaultServer server_;
  pondrix::test::AppHarness harness_;
  SmallFolder documents_;  // unmounted before the harness removes its folders
  ContentClient client_;
};

TEST_P(FullDiskTest, InstallFailsAndLeavesFilesAndRowsAsTheyWere) {
  const FullDiskCase& c = GetParam();
  const px::Files& files = harness_.platform().files();
  server_.on(archive_path(c), px::test::FaultReply(200, px::test::zip_bytes(archive_entries(c))));
  expect_sound();
  if (!c.small_files) {
    ASSERT_GT(uint64_t{kPictures} * kPictureBytes, documents_.free_bytes());
  }
  const std::vector<Row> rows_before = stored_rows(files);
  const std::vector<std::string> files_before = px::test::list_tree(harness_.documents());

  EXPECT_EQ(install(c), InstallOutcome::no_space);

  EXPECT_EQ(px::test::list_tree(harness_.documents()), files_before);
  EXPECT_EQ(stored_rows(files), rows_before);
  EXPECT_EQ(integrity(files), "ok");
}

INSTANTIATE_TEST_SUITE_P(Faults, FullDiskTest,
                         ::testing::Values(FullDiskCase{"IndexArchive", kListedPackage, 0},
                                           FullDiskCase{"QuestionArchive", kInstalledPackage, 2},
                                           FullDiskCase{"ManySmallFiles", kInstalledPackage, 2,
                                                        true}),
                         [](const auto& test) { return std::string(test.param.name); });

pondrix::test::HarnessOptions served_by(const px::test::FaultServer& server) {
  Settings settings = Settings::from_build();
  settings.service_url = server.url("/");
  settings.probe_url = server.url("/probe");
  return {.settings = settings};
}

// The archive itself finds no room in the temporary folder: before, that was taken
// for a network failure and the reader told there was no connection.
TEST(FullTemporaryFolder, TheDownloadSceneSaysThereIsNoSpaceNotThatItIsOffline) {
  px::test::FaultServer server;
  pondrix::test::AppHarness harness(served_by(server));
  SmallFolder temp(harness.temp(), 256u << 10);
  if (!temp.mounted()) GTEST_SKIP() << temp.why_not();
  px::Files& files = harness.platform().files();
  fill_store(files);
  const FullDiskCase c{"IndexArchive", kListedPackage, 0};
  server.on(archive_path(c), px::test::FaultReply(200, px::test::zip_bytes(archive_entries(c))));
  const std::vector<Row> rows_before = stored_rows(files);

  harness.state().block_name_send = c.package;
  harness.state().go_from = 2;
  harness.go("new_index");
  ASSERT_TRUE(harness.settle());

  ASSERT_NE(harness.alert(), nullptr);
  EXPECT_EQ(harness.alert()->title, "Pondrix");
  EXPECT_EQ(harness.alert()->message,
            "There is not enough free space on this device for this download");
  EXPECT_EQ(harness.alert()->buttons, std::vector<std::string>{"OK"});
  ASSERT_TRUE(harness.press(1));
  ASSERT_TRUE(harness.settle());
  EXPECT_EQ(harness.scene(), "index_menu2");
  EXPECT_TRUE(px::test::list_tree(harness.temp()).empty());
  EXPECT_EQ(stored_rows(files), rows_before);
}

}  // namespace
}  // namespace pondrix::faults
