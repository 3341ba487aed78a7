// Where the app looks for its resources: the option, the installed folder beside the
// executable, and the source checkout only for a binary run from its own build tree.

#include "app/resource_folder.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_dir.h"

namespace pondrix::test {
namespace {

namespace fs = std::filesystem;

// A machine with an installed copy (root/usr), a build tree and a source checkout.
class ResourceFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(install_bin());
    fs::create_directories(build_bin());
    fill(source_resources());
  }

  static void fill(const fs::path& dir) {
    fs::create_directories(dir / "music");
    std::ofstream(dir / "music" / "BG_Music.mp3") << "music";
  }

  fs::path install_bin() const { return root_ / "usr" / "bin"; }
  fs::path installed() const { return root_ / "usr" / "share" / "pondrix"; }
  fs::path build_dir() const { return root_ / "build"; }
  fs::path build_bin() const { return build_dir() / "app"; }
  fs::path source_resources() const { return root_ / "src" / "resources"; }

  ResourceSearch search(const fs::path& executable_dir) const {
    return ResourceSearch{std::nullopt, executable_dir, build_bin(), source_resources()};
  }

  px::test::TempDir root_;
};

TEST_F(ResourceFolder, InstalledCopyReadsTheShareFolderBesideIt) {
  fill(installed());
  std::string problem;
  auto found = find_resources(search(install_bin()), problem);
  ASSERT_TRUE(found) << problem;
  EXPECT_EQ(fs::canonical(*found), fs::canonical(installed()));
}

TEST_F(ResourceFolder, InstalledCopyWithoutResourcesFailsWithOneLine) {
  // The source checkout exists, but an installed binary is not from its build tree.
  std::string problem;
  EXPECT_FALSE(find_resources(search(install_bin()), problem));
  EXPECT_NE(problem.find("--resources"), std::string::npos) << problem;
  EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
}

TEST_F(ResourceFolder, CopyInsideTheBuildTreeIsNotTheBuildTreeBinary) {
  // A package unpacked below the build folder is still an installed copy.
  const fs::path unpacked_bin = build_dir() / "unpacked" / "usr" / "bin";
  fs::create_directories(unpacked_bin);
  std::string problem;
  EXPECT_FALSE(find_resources(search(unpacked_bin), problem));
}

TEST_F(ResourceFolder, ShareFolderWithoutTheMusicIsNotAResourcesFolder) {
  fs::create_directories(installed() / "images");
  std::string problem;
  EXPECT_FALSE(find_resources(search(install_bin()), problem));
}

TEST_F(ResourceFolder, BuildTreeBinaryFallsBackToTheSourceCheckout) {
  std::string problem;
  auto found = find_resources(search(build_bin()), problem);
  ASSERT_TRUE(found) << problem;
  EXPECT_EQ(*found, source_resources());
}

TEST_F(ResourceFolder, GivenFolderWinsAndMustExist) {
  fill(installed());
  const fs::path given = root_ / "mine";
  fs::create_directories(given);
  ResourceSearch with_option = search(install_bin());
  with_option.option = given;
  std::string problem;
  auto found = find_resources(with_option, problem);
  ASSERT_TRUE(found) << problem;
  EXPECT_EQ(*found, given);

  with_option.option = root_ / "missing";
  EXPECT_FALSE(find_resources(with_option, problem));
  EXPECT_NE(problem.find("missing"), std::string::npos) << problem;
}

}  // namespace
}  // namespace pondrix::test
