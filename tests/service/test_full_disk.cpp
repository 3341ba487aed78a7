// The data folder on a disk that fills up, a real size-limited file system: push
// registrations are refused while room is kept for the counters, and a download whose
// count no longer fits is served all the same.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "service/authoring/package_publisher.h"
#include "tests/faults/small_folder.h"
#include "tests/service/author_folder_builder.h"
#include "tests/service/http_exchange.h"
#include "tests/service/tool_process.h"
#include "tests/support/temp_dir.h"

namespace pondrix::content::test {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kDiskBytes = 4u << 20;  // far below the 64 MiB kept for the counters

// Writes into file until not one more byte fits; false when the disk never filled.
bool fill_up(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const std::string chunk(64 * 1024, 'x');
  bool full = false;
  for (size_t size = chunk.size(), rounds = 0; size > 0 && rounds < 100000; ++rounds) {
    if (::write(fd, chunk.data(), size) <= 0) {
      full = errno == ENOSPC;
      size /= 2;
    }
  }
  ::close(fd);
  return full;
}

std::string registration() {
  return nlohmann::json{{"request",
                         {{"application", "1A2B3-4C5D6"},
                          {"push_token", "f0e1d2c3b4a59687"},
                          {"language", "en"},
                          {"hwid", "device-1"},
                          {"timezone", 3600},
                          {"device_type", 3}}}}
      .dump();
}

TEST(FullDiskTest, RegistrationsGiveWayToCountsAndDownloadsOutliveThem) {
  px::test::TempDir dir;
  px::test::TempDir sources;
  const fs::path data = dir / "data";
  fs::create_directory(data);
  const faults::SmallFolder disk(data, kDiskBytes);
  if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
  write_author_folder(sources / "sky", folder_recipe("sky"));
  ASSERT_TRUE(add_package(data, sources / "sky").ok());
  ServingTool serving({"serve", "--data", data.string(), "--port", "0"});
  const uint16_t port = serving.port();
  ASSERT_NE(port, 0) << serving.first_line();

  EXPECT_EQ(http_post(port, "/json/1.3/registerDevice", registration()).status, 503);
  EXPECT_EQ(http_get(port, "/update_likes.php?block_nm=sky").status, 200);

  ASSERT_TRUE(fill_up(data / "filler"));
  const HttpReply index = http_get(port, "/sky/sky_index.zip");
  EXPECT_EQ(index.status, 200);
  EXPECT_EQ(index.body, read_file(data / "files/sky/sky_index.zip"));
  EXPECT_EQ(serving.stop(SIGTERM), 0);
}

}  // namespace
}  // namespace pondrix::content::test
