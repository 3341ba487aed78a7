// A serve process whose PostgreSQL server goes down under load and comes back: the
// reads are answered from the replies kept before, the archives on disk are served and
// their downloads counted once the store is back, the writes that need the store are
// refused with 503 and Retry-After (never a like answered that was not stored), the
// log says so in a few lines rather than one a request, and the process serves again
// at once when the server is back.

#include <gtest/gtest.h>
#include <signal.h>
#include <nlohmann/json.hpp>

#include <array>
#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "service/store/store_factory.h"
#include "tests/service/author_folder_builder.h"
#include "tests/service/http_exchange.h"
#include "tests/service/postgres_cluster.h"
#include "tests/service/tool_process.h"
#include "tests/support/pump_until.h"
#include "tests/support/temp_dir.h"

namespace pondrix::content::test {
namespace {

// The requests of one round of the load, and what each must get while the store is down.
enum Asked { kCatalogue, kCounters, kQuestions, kIndexArchive, kLike, kHealth, kAskedKinds };

// The server comes back for the tests after this one, whatever this one met.
class ServerDown {
 public:
  explicit ServerDown(PostgresCluster& cluster) : cluster_(cluster) { cluster_.stop(); }
  ~ServerDown() { back(); }
  ServerDown(const ServerDown&) = delete;
  ServerDown& operator=(const ServerDown&) = delete;
  void back() {
    if (down_) cluster_.start();
    down_ = false;
  }

 private:
  PostgresCluster& cluster_;
  bool down_ = true;
};

std::string registration_body(int device) {
  return nlohmann::json{{"request",
                         {{"application", "1A2B3-4C5D6"},
                          {"push_token", "f0e1d2c3b4a5968778695a4b3c2d1e0f"},
                          {"language", "en"},
                          {"hwid", "device-" + std::to_string(device)},
                          {"timezone", 3600},
                          {"device_type", 3}}}}
      .dump();
}

// The service's own lines (not the access log's) by their kind: the wording before the
// first ':' after the level.
std::map<std::string, int> lines_by_kind(const std::string& log) {
  static const std::regex line(R"(^\S+Z (info|warning|error): ([^:]*):.*)");
  std::map<std::string, int> kinds;
  std::istringstream lines(log);
  for (std::string text; std::getline(lines, text);) {
    std::smatch match;
    if (std::regex_match(text, match, line)) ++kinds[match[2]];
  }
  return kinds;
}

class StoreOutageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write_author_folder(source / "sea", folder_recipe("sea", {"Why is the sea salty?"}));
    const ToolRun published =
        run_tool({"add-package", "--data", data.str(), "--store", uri, (source / "sea").string()});
    ASSERT_EQ(published.exit_code, 0) << published.err;
    index = read_file(data / "files/sea/sea_index.zip");
  }

  CounterRecord stored() { return open_store({StoreKind::kPostgres, uri})->counters().front(); }

  PostgresCluster& cluster = PostgresCluster::shared();
  std::string uri = cluster.new_database();
  px::test::TempDir data;
  px::test::TempDir source;
  px::test::TempDir logs;
  std::string index;
};

TEST_F(StoreOutageTest, ReadsAndArchivesAreServedAndWritesRefusedUntilTheServerIsBack) {
  const std::filesystem::path log = logs / "serve.log";
  ServingTool serving(
      {"serve", "--data", data.str(), "--store", uri, "--port", "0", "--access-log", "off"},
      {log, {}});
  const uint16_t port = serving.port();
  ASSERT_NE(port, 0) << serving.first_line();
  // What the process keeps: the replies, the published names, one answered like.
  ASSERT_EQ(http_get(port, "/update_likes.php?block_nm=sea").status, 200);
  const HttpReply catalogue_before = http_get(port, "/get_block.php?id=");
  ASSERT_EQ(catalogue_before.status, 200);
  ASSERT_EQ(http_get(port, "/get_count_like_downloads.php").status, 200);
  ASSERT_EQ(http_get(port, "/get_questions.php?count=0").status, 200);
  ASSERT_EQ(http_get(port, "/sea/sea_index.zip").status, 200);

  constexpr int kClients = 4;
  constexpr int kRounds = 40;
  // The load goes on for a few seconds at least, so that the log has seconds to show.
  constexpr auto kLoadFor = std::chrono::milliseconds(2500);
  std::mutex mutex;
  std::array<std::map<int, int>, kAskedKinds> statuses;  // status: how many
  int rounds = 0;
  int likes_without_retry_after = 0;
  int wrong_archives = 0;
  int catalogues_without_sea = 0;
  const auto down_since = std::chrono::steady_clock::now();
  ServerDown down(cluster);
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&] {
      for (int round = 0;
           round < kRounds || std::chrono::steady_clock::now() - down_since < kLoadFor; ++round) {
        const std::array<HttpReply, kAskedKinds> replies = {
            http_get(port, "/get_block.php?id="),
            http_get(port, "/get_count_like_downloads.php"),
            http_get(port, "/get_questions.php?count=0"),
            http_get(port, "/sea/sea_index.zip"),
            http_get(port, "/update_likes.php?block_nm=sea"),
            http_get(port, "/healthz")};
        std::lock_guard lock(mutex);
        ++rounds;
        for (int asked = 0; asked < kAskedKinds; ++asked) ++statuses[asked][replies[asked].status];
        likes_without_retry_after +=
            replies[kLike].status == 503 && replies[kLike].headers.count("retry-after") == 0;
        wrong_archives +=
            replies[kIndexArchive].status == 200 && replies[kIndexArchive].body != index;
        catalogues_without_sea +=
            replies[kCatalogue].body.find("\"name\":\"sea\"") == std::string::npos;
      }
    });
  }
  for (std::thread& client : clients) client.join();
  const HttpReply registration = http_post(port, "/json/1.3/registerDevice", registration_body(1));
  const double down_for =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - down_since).count();

  const int each = rounds;
  ASSERT_GE(each, kClients * kRounds);
  EXPECT_EQ(statuses[kCatalogue], (std::map<int, int>{{200, each}})) << "the kept catalogue";
  EXPECT_EQ(catalogues_without_sea, 0);
  EXPECT_EQ(statuses[kCounters], (std::map<int, int>{{200, each}})) << "the kept counters";
  EXPECT_EQ(statuses[kQuestions], (std::map<int, int>{{200, each}})) << "the kept questions";
  EXPECT_EQ(statuses[kIndexArchive], (std::map<int, int>{{200, each}})) << "archives on disk";
  EXPECT_EQ(wrong_archives, 0);
  // A like the writer had in hand as the server went may have been stored; every one
  // after is refused.
  EXPECT_EQ(statuses[kLike].count(500), 0u);
  EXPECT_GE(statuses[kLike][503], each - kClients);
  EXPECT_EQ(likes_without_retry_after, 0);
  EXPECT_GE(statuses[kHealth][503], each - kClients);
  EXPECT_EQ(registration.status, 503) << registration.body;
  EXPECT_EQ(registration.headers.count("retry-after"), 1u);

  // A line a second of each kind at most, the first at once, where there were
  // thousands of requests.
  const std::string during = read_file(log);
  const std::map<std::string, int> kinds = lines_by_kind(during);
  EXPECT_TRUE(kinds.contains("reads answered from the kept replies")) << during;
  for (const auto& [kind, count] : kinds) {
    EXPECT_LE(count, down_for + 1) << kind << " in " << down_for << " s:\n" << during;
  }

  down.back();
  // Back at once: the first requests after the start are served, none fails on a
  // connection from before.
  const HttpReply like = http_get(port, "/update_likes.php?block_nm=sea");
  EXPECT_EQ(like.status, 200) << like.body;
  EXPECT_EQ(http_get(port, "/healthz").status, 200);
  const int answered_likes = 1 + statuses[kLike][200] + (like.status == 200);
  const int downloads = 1 + statuses[kIndexArchive][200];
  // The downloads served in the outage were kept and are written now, within the
  // writer's retry window.
  EXPECT_TRUE(px::test::pump_until([&] { return stored().downloads == downloads; }, [] {},
                                   std::chrono::seconds(10), std::chrono::milliseconds(50)))
      << stored().downloads << " stored of " << downloads;
  EXPECT_GE(stored().likes, answered_likes) << "a like answered 200 was not stored";
  EXPECT_LE(stored().likes, answered_likes + kClients);
  EXPECT_EQ(serving.stop(SIGTERM), 0);
}

}  // namespace
}  // namespace pondrix::content::test
