// Behind nginx the service counts and nginx sends the bytes: an archive GET is answered
// with an empty body and X-Accel-Redirect naming the file below nginx's internal
// location, with the headers the service would send itself. HEAD stays here.

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "service/store/archive_files.h"
#include "service/store/local_archive_folder.h"
#include "tests/service/http_exchange.h"
#include "tests/service/running_service.h"
#include "tests/service/tool_process.h"

namespace pondrix::content::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPrefix = "/_archives/";

std::string header_of(const HttpReply& reply, const std::string& name) {
  const auto it = reply.headers.find(name);
  return it == reply.headers.end() ? std::string() : it->second;
}

// A second front on the service's own store and data folder, handing the bytes over.
class AccelRedirectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    service.publish(folder_recipe("sky", {"Why is the sky blue?", "Where do stars go?"}));
  }

  HttpReply get(const std::string& target, const std::vector<std::string>& headers = {}) {
    return http_request(server.port(), "GET", target, headers);
  }

  RunningService service;
  ContentRoutes routes{service.store(),
                       std::make_shared<LocalArchiveFolder>(canonical_files_root(service.data())),
                       RegistrationLimitConfig{},
                       {},
                       kPrefix};
  ContentServer server{test_server_config(), routes};
};

TEST_F(AccelRedirectTest, AGetIsHandedOverWithTheServicesOwnHeadersAfterCounting) {
  for (const char* target : {"/sky/sky_index.zip", "/sky/sky_pdx2.zip"}) {
    const HttpReply handed = get(target);
    const HttpReply direct = http_get(service.port(), target);
    EXPECT_EQ(handed.status, 200) << target;
    EXPECT_EQ(handed.body, "") << target;
    EXPECT_EQ(header_of(handed, "x-accel-redirect"), std::string("/_archives") + target);
    for (const char* name : {"content-type", "etag", "last-modified", "cache-control"}) {
      EXPECT_EQ(header_of(handed, name), header_of(direct, name)) << target << " " << name;
      EXPECT_FALSE(header_of(handed, name).empty()) << target << " " << name;
    }
    EXPECT_EQ(header_of(direct, "x-accel-redirect"), "") << "the plain service sends bytes";
  }
  // One through each front.
  EXPECT_EQ(service.downloads_of("sky"), 2);
}

// The proxy answers a range of the same request itself; the service decides as it
// would alone whether it counts, and answers 304 and 416 without handing over.
TEST_F(AccelRedirectTest, RangesAndRevalidationsCountAsTheyWouldWithoutTheProxy) {
  const std::string etag = header_of(get("/sky/sky_index.zip"), "etag");
  const auto size = fs::file_size(service.data() / "files/sky/sky_index.zip");
  struct Case {
    std::string header;
    int status;
    bool handed_over;
    int counted;
  };
  const Case cases[] = {
      {"Range: bytes=0-99", 200, true, 1},
      {"Range: bytes=100-", 200, true, 0},
      {"If-None-Match: " + etag, 304, false, 0},
      {"Range: bytes=" + std::to_string(size) + "-", 416, false, 0},
  };
  int64_t expected = 1;
  for (const Case& c : cases) {
    const HttpReply reply = get("/sky/sky_index.zip", {c.header});
    EXPECT_EQ(reply.status, c.status) << c.header;
    EXPECT_EQ(!header_of(reply, "x-accel-redirect").empty(), c.handed_over) << c.header;
    expected += c.counted;
    EXPECT_EQ(service.downloads_of("sky"), expected) << c.header;
  }
}

TEST_F(AccelRedirectTest, HeadIsAnsweredHereAndNeverCounts) {
  const auto size = fs::file_size(service.data() / "files/sky/sky_index.zip");
  const std::string head =
      exchange(server.port(),
               "HEAD /sky/sky_index.zip HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n")
          .received;
  EXPECT_TRUE(head.starts_with("HTTP/1.1 200")) << head;
  EXPECT_NE(head.find("Content-Length: " + std::to_string(size)), std::string::npos) << head;
  EXPECT_EQ(head.find("X-Accel-Redirect"), std::string::npos) << head;
  EXPECT_TRUE(head.ends_with("\r\n\r\n")) << "a body came with the head";
  EXPECT_EQ(service.downloads_of("sky"), 0);
}

// Many clients at once: every hand-over of the index archive is one download, no more
// and no fewer.
TEST_F(AccelRedirectTest, EveryHandedOverDownloadIsCountedExactlyOnce) {
  constexpr int kClients = 8;
  constexpr int kEach = 25;
  std::atomic<int> handed_over{0};
  std::vector<std::thread> clients;
  for (int k = 0; k < kClients; ++k) {
    clients.emplace_back([&] {
      for (int n = 0; n < kEach; ++n) {
        const HttpReply reply = get("/sky/sky_index.zip");
        if (reply.status == 200 && !header_of(reply, "x-accel-redirect").empty()) ++handed_over;
      }
    });
  }
  for (std::thread& client : clients) client.join();
  EXPECT_EQ(handed_over.load(), kClients * kEach);
  EXPECT_EQ(service.downloads_of("sky"), handed_over.load());
}

// No request path makes the service name anything but a published archive below the
// internal location: what the proxy is told to send is always one of them.
TEST_F(AccelRedirectTest, HostilePathsAreNeverHandedOver) {
  fs::create_directory_symlink(service.data(), service.data() / "files/link");
  fs::create_directories(service.data() / "files/alias");
  fs::create_symlink("../sky/sky_index.zip", service.data() / "files/alias/alias_index.zip");
  const char* hostile[] = {"/../content.sqlite",
                           "/sky/../content.sqlite",
                           "/%2e%2e/%2e%2e/etc/passwd",
                           "/sky/..%2f..%2fcontent.sqlite",
                           "/sky%2f..%2f../sky_index.zip",
                           "/sky/sky_index.zip%00.png",
                           "/sky/sky_index.zip%0d%0aX-Accel-Redirect:%20/etc/passwd",
                           "/sky%0d%0a/sky%0d%0a_index.zip",
                           "/sky/sky_index.zip/",
                           "/sky/./sky_index.zip",
                           "//sky/sky_index.zip",
                           "/sky\\sky_index.zip",
                           "/link/link_index.zip",
                           "/alias/alias_index.zip",
                           "/sky/sky_pdx01.zip",
                           "/sky/sky_pdx3.zip",
                           "/SKY/SKY_index.zip",
                           "/files/sky/sky_index.zip",
                           "/content.sqlite"};
  for (const char* target : hostile) {
    const HttpReply reply = get(target);
    EXPECT_EQ(reply.status, 404) << target;
    EXPECT_EQ(header_of(reply, "x-accel-redirect"), "") << target;
  }
  // An encoded form of a real archive's path is that archive, named plainly.
  EXPECT_EQ(header_of(get("/sk%79/sk%79_pdx1.zip"), "x-accel-redirect"),
            "/_archives/sky/sky_pdx1.zip");
  EXPECT_EQ(service.downloads_of("sky"), 0);
}

TEST(AccelRedirectOptionTest, ThePrefixMustBeAPlainPathBetweenSlashes) {
  px::test::TempDir data;
  for (const char* prefix :
       {"_archives/", "/_archives", "/", "/a/../b/", "/a b/", "//x/", "/x?y/", "http://x/"}) {
    const ToolRun run = run_tool(
        {"serve", "--data", data.path().string(), "--port", "0", "--accel-redirect", prefix});
    EXPECT_EQ(run.exit_code, 2) << prefix << ": " << run.err;
    EXPECT_NE(run.err.find("--accel-redirect"), std::string::npos) << prefix << ": " << run.err;
  }
  ServingTool serving({"serve", "--data", data.path().string(), "--port", "0", "--accel-redirect",
                       "/internal/archives/"});
  EXPECT_TRUE(serving.first_line().starts_with("listening on")) << serving.first_line();
  EXPECT_EQ(serving.stop(SIGTERM), 0);
}

}  // namespace
}  // namespace pondrix::content::test
