// A catalogue far larger than one reply may carry, end to end: the real content
// service with 55 published packages whose pictures are of the built-in size (over
// 9 MB of catalogue), and the packages screen listing every one of them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/packages/content_service_process.h"
#include "tests/support/app_harness.h"
#include "tests/support/temp_dir.h"

namespace pondrix::test {
namespace {

namespace fs = std::filesystem;

constexpr int kPackages = 55;

// Author's folders with the demo package's list picture and its first question's pictures.
std::vector<fs::path> write_sources(const fs::path& root) {
  const fs::path demo = fs::path(PONDRIX_DEMO_PACKAGES) / "sea";
  std::vector<fs::path> sources;
  for (int k = 1; k <= kPackages; ++k) {
    const std::string name = "pkg" + std::to_string(100 + k);
    const fs::path folder = root / name;
    fs::create_directories(folder);
    // The pictures only: the catalogue is what counts here, and 55 publications of the
    // page texts would have every page narrated 55 times.
    fs::create_directories(folder / "q1");
    for (const fs::directory_entry& file : fs::directory_iterator(demo / "q1")) {
      if (file.path().filename().string().ends_with("_words.txt")) continue;
      fs::copy_file(file.path(), folder / "q1" / file.path().filename());
    }
    fs::copy_file(demo / "list.png", folder / "list.png");
    std::ofstream(folder / "package.json") << "{\"name\": \"" << name << "\"}";
    sources.push_back(folder);
  }
  return sources;
}

TEST(LongCatalogueTest, ThePackagesScreenListsACatalogueFarLargerThanOneReply) {
  px::test::TempDir sources;
  ContentServiceProcess service(write_sources(sources.path()));
  Settings settings = Settings::from_build();
  settings.service_url = service.url();
  settings.probe_url = service.url();
  AppHarness h({.settings = settings, .day = 12});

  h.go("index_menu2");
  ASSERT_TRUE(h.settle(120000));
  EXPECT_EQ(h.state().block_count, 2 + kPackages);
  ASSERT_EQ(h.state().block_name.size(), 2u + kPackages);
  EXPECT_EQ(h.state().block_name[2], "pkg101");
  EXPECT_EQ(h.state().block_name.back(), "pkg155");
  int catalogue_requests = 0;
  for (const auto& request : h.take_requests())
    catalogue_requests += request.url.find("get_block.php") != std::string::npos ? 1 : 0;
  EXPECT_GT(catalogue_requests, 2) << "more than one page, then one that adds nothing";
}

}  // namespace
}  // namespace pondrix::test
