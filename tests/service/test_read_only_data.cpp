// A data folder that cannot be written (a read-only mount, a backup restored without
// write permission) is still served: the catalogue, the open questions and the
// archives, while the requests that need a write fail one by one.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>

#include "service/authoring/package_publisher.h"
#include "service/store/sqlite_content_store.h"
#include "tests/service/author_folder_builder.h"
#include "tests/service/http_exchange.h"
#include "tests/service/tool_process.h"
#include "tests/support/temp_dir.h"

namespace pondrix::content::test {
namespace {

namespace fs = std::filesystem;

// Root ignores permissions, so as root the service runs as this unprivileged user.
constexpr uid_t kNobody = 65534;
// Used with perm_options::remove, which clears these bits and leaves the read and search
// permissions as they were.
constexpr fs::perms kAllWrite =
    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;

// The whole data folder write-protected, or only the database file in it.
class ReadOnlyDataTest : public ::testing::TestWithParam<bool> {
 protected:
  // The order matters: the folder is filled while it can still be written, then handed to the
  // serving user, and write-protected last. The temporary store is closed at the end of its
  // statement, before its files change owner.
  void SetUp() override {
    write_author_folder(sources / "sky", folder_recipe("sky"));
    ASSERT_TRUE(add_package(data.path(), sources / "sky").ok());
    SqliteContentStore(content_database(data.path())).add_open_question("Why?", "Active");
    // The iterator yields what lies below the folder but not the folder itself, which is why the
    // folder gets a call of its own here and again when it is protected.
    for (const auto& entry : fs::recursive_directory_iterator(data.path())) take(entry.path());
    take(data.path());
    if (!GetParam()) {
      fs::permissions(content_database(data.path()), kAllWrite, fs::perm_options::remove);
      return;
    }
    for (const auto& entry : fs::recursive_directory_iterator(data.path())) write_protect(entry);
    fs::permissions(data.path(), kAllWrite, fs::perm_options::remove);
  }

  // Removing a file needs write permission on the folder that holds it, so the permissions are
  // given back before the members are destroyed. The top folder comes first, then its entries.
  void TearDown() override {
    fs::permissions(data.path(), fs::perms::owner_all, fs::perm_options::add);
    for (const auto& entry : fs::recursive_directory_iterator(data.path())) {
      fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
    }
  }

  // Only root can give files away; for another user they already belong to the one who will serve
  // them. lchown changes a link itself, not what it points to.
  void take(const fs::path& path) const {
    if (geteuid() == 0) {
      ASSERT_EQ(::lchown(path.c_str(), kNobody, kNobody), 0) << path;
    }
  }

  static void write_protect(const fs::directory_entry& entry) {
    fs::permissions(entry.path(), kAllWrite, fs::perm_options::remove);
  }

  // Has to agree with take: the serving process owns the files, so it is the owner's missing write
  // bit that stops it.
  uid_t user() const { return geteuid() == 0 ? kNobody : geteuid(); }
  gid_t group() const { return geteuid() == 0 ? kNobody : getegid(); }

  px::test::TempDir data;
  px::test::TempDir sources;
};

TEST_P(ReadOnlyDataTest, ServesEveryReadAndFailsOnlyTheWrites) {
  ServingTool serving({"serve", "--data", data.path().string(), "--port", "0"}, user(), group());
  std::smatch match;
  const std::regex announced(R"(listening on http://127\.0\.0\.1:(\d+)/)");
  // Port 0 lets the system pick a free port, so the number can only be learned from the line the
  // process announces.
  ASSERT_TRUE(std::regex_match(serving.first_line(), match, announced)) << serving.first_line();
  const auto port = static_cast<uint16_t>(std::stoi(match[1]));

  const HttpReply catalogue = http_get(port, "/get_block.php?id=");
  EXPECT_EQ(catalogue.status, 200);
  EXPECT_EQ(nlohmann::json::parse(catalogue.body)[0]["name"], "sky");
  EXPECT_EQ(nlohmann::json::parse(http_get(port, "/get_questions.php?count=0").body)[0]["question"],
            "Why?");
  const HttpReply index = http_get(port, "/sky/sky_index.zip");
  EXPECT_EQ(index.status, 200) << "served, though its download cannot be counted";
  EXPECT_EQ(index.body, read_file(data / "files/sky/sky_index.zip"));
  EXPECT_EQ(http_get(port, "/sky/sky_pdx1.zip").status, 200);
  // A like is nothing but a write, so it fails, whereas the archive above went out because its
  // bytes could still be read.
  EXPECT_EQ(http_get(port, "/update_likes.php?block_nm=sky").status, 500);
  EXPECT_EQ(serving.stop(SIGTERM), 0);
}

// Bool runs the fixture with false and then true: false protects the database file alone and
// leaves its folder writable, true protects the folder and everything in it.
INSTANTIATE_TEST_SUITE_P(Protected, ReadOnlyDataTest, ::testing::Bool(), [](const auto& case_info) {
  return std::string(case_info.param ? "WholeFolder" : "DatabaseOnly");
});

}  // namespace
}  // namespace pondrix::content::test
