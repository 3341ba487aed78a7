// Only the published archives are ever served: no path, encoded or not, and no link
// inside the data folder reaches any other file.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/service/http_exchange.h"
#include "tests/service/running_service.h"

namespace pondrix::content::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSecret = "secret outside the data folder";

// Searches for text that marks a foreign file: the header string that starts an SQLite database,
// the secret planted outside the data folder, and the root entry usual in /etc/passwd.
bool leaks_anything(const HttpReply& reply) {
  return reply.body.find("SQLite format 3") != std::string::npos ||
         reply.body.find(kSecret) != std::string::npos ||
         reply.body.find("root:") != std::string::npos;
}

class ArchivePathsTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    service.publish(folder_recipe("sea"));
    // The name fits the pattern of a package called link, so following a link of that name to this
    // folder would find an archive to send.
    write_file(outside / "link_index.zip", kSecret);
  }

  RunningService service;
  px::test::TempDir outside;
};

TEST_P(ArchivePathsTest, PathOutsideThePublishedArchivesIsRefused) {
  const HttpReply reply = http_get(service.port(), GetParam());
  // Either a malformed-path or a not-found answer will do, but a server error will not.
  EXPECT_GE(reply.status, 400);
  EXPECT_LT(reply.status, 500);
  EXPECT_FALSE(leaks_anything(reply));
  EXPECT_EQ(service.downloads_of("sea"), 0);
}

// Besides climbing out, plain or percent-encoded, the list holds near misses of a real archive:
// /files/sea/sea_index.zip is its place on disk, not its address.
INSTANTIATE_TEST_SUITE_P(
    TraversalAndOddForms, ArchivePathsTest,
    ::testing::Values("/../content.sqlite", "/sea/../content.sqlite", "/%2e%2e/content.sqlite",
                      "/sea/%2e%2e/%2E%2E/etc/passwd", "/sea/..%2f..%2fcontent.sqlite",
                      "//etc/passwd", "/etc/passwd", "/sea\\sea_index.zip", "/sea/sea_index.zip/",
                      "/sea/./sea_index.zip", "/files/sea/sea_index.zip", "/sea/sea_pdx01.zip",
                      "/sea/sea_pdx0.zip", "/sea/sea_index.zip%00.png", "/sea/content.sqlite",
                      "/./sea/sea_index.zip"));

// GetParam has no value under TEST_F, so the targets are listed in the body.
TEST_F(ArchivePathsTest, LinksInTheDataFolderAreNeverFollowed) {
  const fs::path files = service.data() / "files";
  fs::create_directory_symlink(outside.path(), files / "link");
  fs::create_directories(files / "alias");
  // The target is itself a published archive, so a 404 here comes from the link and not from where
  // it leads.
  fs::create_symlink("../sea/sea_index.zip", files / "alias/alias_index.zip");
  fs::create_directories(files / "passwd");
  fs::create_symlink("/etc/passwd", files / "passwd/passwd_index.zip");
  for (const char* target :
       {"/link/link_index.zip", "/alias/alias_index.zip", "/passwd/passwd_index.zip"}) {
    const HttpReply reply = http_get(service.port(), target);
    EXPECT_EQ(reply.status, 404) << target;
    EXPECT_FALSE(leaks_anything(reply)) << target;
  }
  EXPECT_EQ(http_get(service.port(), "/sea/sea_index.zip").status, 200);
}

// The fixture is not used because its SetUp publishes a package, and files would then already
// exist as a real folder.
TEST(ArchiveFolderLinkTest, AFilesFolderThatIsALinkServesNothing) {
  px::test::TempDir elsewhere;
  RunningService service;
  write_file(elsewhere / "sea/sea_index.zip", kSecret);
  fs::create_directory_symlink(elsewhere.path(), service.data() / "files");
  const HttpReply reply = http_get(service.port(), "/sea/sea_index.zip");
  EXPECT_EQ(reply.status, 404);
  EXPECT_FALSE(leaks_anything(reply));
}

}  // namespace
}  // namespace pondrix::content::test
