// What a serve process loses of its counts, on either backend, under a stream of likes
// and index downloads: a like is written before it is answered, a download within the
// window after it (a second by default). Killed outright, the process loses no
// answered like and at most the downloads answered in its last window; stopped by
// SIGTERM, it loses nothing.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "service/authoring/package_publisher.h"
#include "service/store/store_factory.h"
#include "tests/service/author_folder_builder.h"
#include "tests/service/http_exchange.h"
#include "tests/service/postgres_cluster.h"
#include "tests/service/tool_process.h"
#include "tests/support/pump_until.h"
#include "tests/support/temp_dir.h"

namespace pondrix::content::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kWindow = std::chrono::milliseconds(1000);  // serve's default
// Beyond the window, for the commit itself and a busy machine.
constexpr auto kCommitSlack = std::chrono::milliseconds(1500);

// Requests and replies of the load, as the clients saw them.
struct Tally {
  std::atomic<int64_t> likes_sent{0};
  std::atomic<int64_t> likes_answered{0};
  std::atomic<int64_t> downloads_sent{0};
  std::mutex mutex;
  std::vector<Clock::time_point> downloads_answered;  // when each 200 came

  int64_t downloads_answered_before(Clock::time_point moment) {
    std::lock_guard lock(mutex);
    return std::count_if(downloads_answered.begin(), downloads_answered.end(),
                         [&](Clock::time_point t) { return t < moment; });
  }
};

class DownloadDurabilityTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  DownloadDurabilityTest() {
    location_ = GetParam() == StoreKind::kSqlite
                    ? StoreLocation{StoreKind::kSqlite, content_database(data_.path()).string()}
                    : StoreLocation{StoreKind::kPostgres, PostgresCluster::shared().new_database()};
    write_author_folder(source_ / "sea", folder_recipe("sea", {"Why is the sea salty?"}));
    const ToolRun published = run_tool(with_store({"add-package", (source_ / "sea").string()}));
    EXPECT_EQ(published.exit_code, 0) << published.err;
  }

  std::vector<std::string> with_store(std::vector<std::string> args) const {
    args.insert(args.begin() + 1, {"--data", data_.path().string()});
    if (location_.kind == StoreKind::kPostgres)
      args.insert(args.begin() + 1, {"--store", location_.target});
    return args;
  }

  // Clients that alternate likes and index downloads on kept-alive connections until
  // told to stop, the server goes away, or their bound is reached.
  void start_load(uint16_t port) {
    constexpr int kClients = 4;
    constexpr int kMaxEach = 20000;  // a bound; the load is ended long before
    for (int c = 0; c < kClients; ++c) {
      clients_.emplace_back([this, port, c] {
        const std::string like = "GET /update_likes.php?block_nm=sea HTTP/1.1\r\nHost: x\r\n\r\n";
        const std::string download = "GET /sea/sea_index.zip HTTP/1.1\r\nHost: x\r\n\r\n";
        try {
          const int fd = connect_loopback(port);
          for (int i = 0; i < kMaxEach && !stop_.load(); ++i) {
            const bool is_like = (i + c) % 2 == 0;
            ++(is_like ? tally_.likes_sent : tally_.downloads_sent);
            if (request_on(fd, is_like ? like : download).status != 200) break;
            if (is_like) {
              ++tally_.likes_answered;
            } else {
              std::lock_guard lock(tally_.mutex);
              tally_.downloads_answered.push_back(Clock::now());
            }
          }
          ::close(fd);
        } catch (const std::exception&) {
          // the process went away mid-request: that request was never answered
        }
      });
    }
  }

  void end_load() {
    stop_ = true;
    for (std::thread& client : clients_) client.join();
    clients_.clear();
  }

  // Waits until the load has had a like answered and a download answered `age` ago or
  // longer; false when it has not within a bound far beyond a busy machine's start.
  bool answered_for(Clock::duration age) {
    return px::test::pump_until(
        [&] {
          return tally_.likes_answered.load() > 0 &&
                 tally_.downloads_answered_before(Clock::now() - age) > 0;
        },
        [] {}, std::chrono::seconds(60), std::chrono::milliseconds(10));
  }

  CounterRecord stored() const { return open_store(location_)->counters().front(); }

  px::test::TempDir data_;
  px::test::TempDir source_;
  StoreLocation location_;
  Tally tally_;
  std::atomic<bool> stop_{false};
  std::vector<std::thread> clients_;
};

TEST_P(DownloadDurabilityTest, KilledOutrightItLosesNoLikeAndOnlyTheLastWindowOfDownloads) {
  ServingTool serving(with_store({"serve", "--port", "0"}));
  const uint16_t port = serving.port();
  ASSERT_NE(port, 0) << serving.first_line();
  start_load(port);
  // A download the store has had more than its window for, for the kill to be checked on.
  EXPECT_TRUE(answered_for(kWindow + kCommitSlack)) << "the load was not answered";
  const Clock::time_point killed = Clock::now();
  serving.stop(SIGKILL);
  end_load();

  const CounterRecord counts = stored();
  EXPECT_GT(tally_.likes_answered.load(), 0);
  EXPECT_GE(counts.likes, tally_.likes_answered.load()) << "an answered like was lost";
  EXPECT_LE(counts.likes, tally_.likes_sent.load());
  const int64_t written_by_then = tally_.downloads_answered_before(killed - kWindow - kCommitSlack);
  EXPECT_GT(written_by_then, 0);
  EXPECT_GE(counts.downloads, written_by_then)
      << "a download answered more than a window before the kill was lost";
  EXPECT_LE(counts.downloads, tally_.downloads_sent.load());
}

TEST_P(DownloadDurabilityTest, StoppedBySigtermItLosesNothing) {
  ServingTool serving(with_store({"serve", "--port", "0"}));
  const uint16_t port = serving.port();
  ASSERT_NE(port, 0) << serving.first_line();
  start_load(port);
  // A window's downloads written, and the last window's held, when the stop comes.
  EXPECT_TRUE(answered_for(kWindow)) << "the load was not answered";
  end_load();
  // At once: the downloads of the last window are still in memory.
  EXPECT_EQ(serving.stop(SIGTERM), 0);

  const CounterRecord counts = stored();
  const int64_t downloads_answered = tally_.downloads_answered_before(Clock::now());
  EXPECT_GT(downloads_answered, 0);
  EXPECT_EQ(downloads_answered, tally_.downloads_sent.load()) << "a request went unanswered";
  EXPECT_EQ(counts.likes, tally_.likes_answered.load());
  EXPECT_EQ(counts.downloads, downloads_answered);
}

INSTANTIATE_TEST_SUITE_P(Backends, DownloadDurabilityTest,
                         ::testing::Values(StoreKind::kSqlite, StoreKind::kPostgres),
                         [](const auto& backend) {
                           return std::string(backend.param == StoreKind::kSqlite ? "sqlite"
                                                                                  : "postgresql");
                         });

}  // namespace
}  // namespace pondrix::content::test
