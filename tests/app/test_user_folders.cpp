// The real `pondrix` with no folder options (but one case), in a home of its own: its settings come
// from $XDG_CONFIG_HOME/pondrix/settings.conf under the command line's, and its
// documents live in $XDG_DATA_HOME/pondrix, where an earlier release's folder is moved.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/app/pondrix_process.h"

namespace pondrix::test {
namespace {

namespace fs = std::filesystem;

// To the packages screen, which asks the content service for its catalogue.
constexpr const char* kToThePackages = "settle\nwait 1500\ntap 389 916\nsettle\nrequests\n";

class UserFolders : public ::testing::Test {
 protected:
  fs::path config() const { return pondrix.folder() / "config/pondrix"; }
  fs::path data() const { return pondrix.folder() / "data"; }

  void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }

  // A run without --documents or --config; `extra` options after the script.
  ProcessResult run(const std::vector<std::string>& extra = {}) {
    write(pondrix.folder() / "script.pxs", kToThePackages);
    std::vector<std::string> args = {"--headless", "--script",
                                     (pondrix.folder() / "script.pxs").string(), "--temp",
                                     (pondrix.folder() / "temp").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return pondrix.run_args(args);
  }

  PondrixProcess pondrix;
};

TEST_F(UserFolders, TheSettingsFileGivesSettingsAndTheCommandLineWins) {
  write(config() / "settings.conf",
        "# the school's service\nservice_url = http://127.0.0.1:9/school/\n"
        "probe_url=http://127.0.0.1:9/file-probe\n");
  const ProcessResult result = run({"--probe-url", "http://127.0.0.1:9/option-probe"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_NE(result.out.find("\"url\":\"http://127.0.0.1:9/school/get_block.php"), std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("\"url\":\"http://127.0.0.1:9/option-probe\""), std::string::npos)
      << result.out;
  EXPECT_EQ(result.out.find("file-probe"), std::string::npos) << result.out;
}

TEST_F(UserFolders, AnUnknownKeyIsNamedAndTheRestApplies) {
  write(config() / "settings.conf", "servce_url=http://127.0.0.1:9/typo/\n");
  const ProcessResult result = run();
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_NE(result.err.find("no setting is named servce_url"), std::string::npos) << result.err;
  EXPECT_EQ(result.out.find("/typo/"), std::string::npos) << result.out;
}

// A run given its own documents is a profile of its own: the user's settings file is not
// read, and the one among those documents is.
TEST_F(UserFolders, DocumentsGivenAloneKeepTheirOwnSettingsFile) {
  write(config() / "settings.conf", "service_url=http://127.0.0.1:9/users-own/\n");
  const fs::path documents = pondrix.folder() / "profile";
  write(documents / "settings.conf", "service_url=http://127.0.0.1:9/profile/\n");
  const ProcessResult result = run({"--documents", documents.string()});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_NE(result.out.find("\"url\":\"http://127.0.0.1:9/profile/get_block.php"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(result.out.find("/users-own/"), std::string::npos) << result.out;
}

// Everything in the earlier folder arrives, the content database among it, and the
// emptied parent goes.
TEST_F(UserFolders, TheEarlierDocumentsFolderMovesWholeAtTheFirstStart) {
  const fs::path earlier = data() / "Pondrix/pondrix";
  write(earlier / "kept/package.txt", "a package of the reader's");
  write(earlier / "read_aloud.txt", "on\n");
  const ProcessResult result = run();
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_FALSE(fs::exists(data() / "Pondrix"));
  const fs::path moved = data() / "pondrix";
  std::ifstream kept(moved / "kept/package.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "a package of the reader's");
  EXPECT_TRUE(fs::exists(moved / "read_aloud.txt"));
  EXPECT_TRUE(fs::exists(moved / "db_pdx.sqlite"));
}

// Once both exist the new folder is the documents, and the earlier one is left as it is.
TEST_F(UserFolders, AnEarlierFolderBesideTheNewOneIsLeftAlone) {
  write(data() / "Pondrix/pondrix/left.txt", "left");
  write(data() / "pondrix/current.txt", "current");
  const ProcessResult result = run();
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_TRUE(fs::exists(data() / "Pondrix/pondrix/left.txt"));
  EXPECT_FALSE(fs::exists(data() / "Pondrix/pondrix/db_pdx.sqlite"));
  EXPECT_TRUE(fs::exists(data() / "pondrix/db_pdx.sqlite"));
}

}  // namespace
}  // namespace pondrix::test
