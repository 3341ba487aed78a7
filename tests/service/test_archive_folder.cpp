// The local archive folder as the service reads it, with both ways of opening below it:
// published packages whose files are links, pipes or folders are never served, the
// folder opened at start stays the one served, and a folder that appears only later
// is found.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "service/store/archive_files.h"
#include "service/store/local_archive_folder.h"
#include "tests/service/http_exchange.h"
#include "tests/service/running_service.h"

namespace pondrix::content::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSecret = "secret outside the archives folder";

class ArchiveFolderTest : public ::testing::TestWithParam<BeneathOpen> {
 protected:
  // A second front on the service's store, reading the archives the way under test.
  uint16_t start_front() {
    routes_ = std::make_unique<ContentRoutes>(
        service.store(),
        std::make_shared<LocalArchiveFolder>(canonical_files_root(service.data()), GetParam()));
    server_ = std::make_unique<ContentServer>(test_server_config(), *routes_);
    return server_->port();
  }

  fs::path files() const { return service.data() / "files"; }

  // A catalogue row for a package whose files the test lays down itself.
  void list_package(const std::string& name) {
    service.store().publish_package({name, "", true, 1}, [] {});
  }

  RunningService service;
  px::test::TempDir outside;

 private:
  std::unique_ptr<ContentRoutes> routes_;
  std::unique_ptr<ContentServer> server_;
};

TEST_P(ArchiveFolderTest, ArchivesThatAreLinksPipesOrFoldersAreNeverServed) {
  service.publish(folder_recipe("sky"));
  write_file(outside / "linkdir/linkdir_index.zip", kSecret);
  write_file(outside / "linkdir/linkdir_pdx1.zip", kSecret);
  write_file(outside / "secret.zip", kSecret);
  fs::create_directory_symlink(outside / "linkdir", files() / "linkdir");
  fs::create_directories(files() / "linkfile");
  fs::create_symlink("../sky/sky_index.zip", files() / "linkfile/linkfile_index.zip");
  fs::create_symlink(outside / "secret.zip", files() / "linkfile/linkfile_pdx1.zip");
  fs::create_directories(files() / "fifo");
  ASSERT_EQ(::mkfifo((files() / "fifo/fifo_index.zip").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((files() / "fifo/fifo_pdx1.zip").c_str(), 0600), 0);
  fs::create_directories(files() / "folder/folder_index.zip");
  fs::create_directories(files() / "folder/folder_pdx1.zip");
  const uint16_t port = start_front();
  // Listed, so that only the way the file is opened stands between it and the reader.
  for (const std::string name : {"linkdir", "linkfile", "fifo", "folder"}) {
    list_package(name);
    for (const std::string& file : {name + "_index.zip", name + "_pdx1.zip"}) {
      for (const char* method : {"GET", "HEAD"}) {
        const HttpReply reply = http_request(port, method, "/" + name + "/" + file, {});
        EXPECT_EQ(reply.status, 404) << method << " " << name << "/" << file;
        EXPECT_EQ(reply.body.find(kSecret), std::string::npos) << name << "/" << file;
      }
    }
    EXPECT_EQ(service.downloads_of(name), 0) << name;
  }
  const HttpReply real = http_get(port, "/sky/sky_index.zip");
  EXPECT_EQ(real.status, 200);
  EXPECT_EQ(real.body, read_file(files() / "sky/sky_index.zip"));
}

// The folder is opened once and kept: a link put in its place later leads nowhere.
TEST_P(ArchiveFolderTest, TheFolderOpenedAtStartStaysTheOneServed) {
  service.publish(folder_recipe("sky"));
  const std::string published = read_file(files() / "sky/sky_pdx1.zip");
  const uint16_t port = start_front();
  ASSERT_EQ(http_get(port, "/sky/sky_pdx1.zip").status, 200);
  write_file(outside / "sky/sky_pdx1.zip", kSecret);
  fs::rename(files(), service.data() / "files.moved");
  fs::create_directory_symlink(outside.path(), files());
  const HttpReply reply = http_get(port, "/sky/sky_pdx1.zip");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, published);
}

// Served through a link, every archive would be missing while the catalogue lists it;
// serve refuses such a data folder at start, and the folder itself never follows one.
TEST_P(ArchiveFolderTest, AnArchivesFolderThatIsALinkIsNeverOpened) {
  service.publish(folder_recipe("sky"));
  fs::rename(files(), outside / "files");
  fs::create_directory_symlink(outside / "files", files());
  const uint16_t port = start_front();
  EXPECT_EQ(http_get(port, "/sky/sky_pdx1.zip").status, 404);
  EXPECT_EQ(http_get(port, "/sky/sky_index.zip").status, 404);
  EXPECT_EQ(service.downloads_of("sky"), 0);
}

// A fresh data folder has no archives folder until its first publication.
TEST_P(ArchiveFolderTest, AFolderThatAppearsAfterStartIsServed) {
  ASSERT_FALSE(fs::exists(files()));
  const uint16_t port = start_front();
  EXPECT_EQ(http_get(port, "/sky/sky_pdx1.zip").status, 404);
  service.publish(folder_recipe("sky"));
  EXPECT_EQ(http_get(port, "/sky/sky_pdx1.zip").status, 200);
  EXPECT_EQ(http_get(port, "/sky/sky_index.zip").status, 200);
  EXPECT_EQ(service.downloads_of("sky"), 1);
}

INSTANTIATE_TEST_SUITE_P(BothWays, ArchiveFolderTest,
                         ::testing::Values(BeneathOpen::kAtOnce, BeneathOpen::kStepByStep),
                         [](const auto& case_info) {
                           return case_info.param == BeneathOpen::kAtOnce ? "AtOnce" : "StepByStep";
                         });

}  // namespace
}  // namespace pondrix::content::test
