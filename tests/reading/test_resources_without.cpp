// The linked resources the reading tests run on: a file a test writes of its own takes the
// place of the link, and the checkout's file beside it stays as committed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "shell/settings.h"
#include "tests/support/resources_without.h"

namespace pondrix::test {
namespace {

namespace fs = std::filesystem;

std::string bytes_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(ResourcesWithout, AFileOfTheTestsOwnLeavesTheCheckoutsFileAlone) {
  const fs::path clap = build_resources_dir() / "sound/Claps.mp3";
  // The two ways the read-aloud tests write a page's narration.
  const struct {
    const char* relative;
    std::function<void(const fs::path&)> write;
  } cases[] = {
      {"Free Ch Img/Zebra/home_voice.txt",
       [](const fs::path& to) {
         std::ofstream(to, std::ios::binary) << "pondrix-voice 1\n0 400 60 92 174 70 Why\n";
       }},
      {"Free Ch Img/Zebra/home_voice.mp3",
       [&clap](const fs::path& to) {
         fs::copy_file(clap, to, fs::copy_options::overwrite_existing);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.relative);
    const fs::path committed = build_resources_dir() / c.relative;
    const std::string before = bytes_of(committed);
    ASSERT_FALSE(before.empty());
    ResourcesWithout resources({});
    ASSERT_TRUE(fs::is_symlink(resources.path() / c.relative));

    c.write(resources.own(c.relative));
    EXPECT_EQ(bytes_of(committed), before);
    EXPECT_FALSE(fs::is_symlink(resources.path() / c.relative));
    EXPECT_NE(bytes_of(resources.path() / c.relative), before);
    // The files beside it are still the checkout's.
    EXPECT_TRUE(fs::is_symlink(resources.path() / "Free Ch Img/Zebra/home.png"));
  }
}

}  // namespace
}  // namespace pondrix::test
