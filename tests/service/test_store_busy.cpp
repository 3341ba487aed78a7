// A like that cannot get the database in time is answered 503 and changes nothing; the
// reader's retry is then counted. A download is served and kept until the database
// takes it. No like or download is ever dropped silently.

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "service/authoring/package_publisher.h"
#include "service/store/counter_writer_stats.h"
#include "tests/service/http_exchange.h"
#include "tests/service/running_service.h"
#include "tests/support/pump_until.h"

namespace pondrix::content::test {
namespace {

TEST(StoreBusyTest, LikeThatCannotGetTheLockIsAnswered503AndADownloadWaitsForTheLock) {
  RunningService service(test_server_config(), SqliteStoreOptions{.busy_timeout_ms = 50});
  service.publish(folder_recipe("sea"));
  {
    // Another process (the authoring tool, say) holds the write lock.
    SQLite::Database other(content_database(service.data()), SQLite::OPEN_READWRITE);
    SQLite::Transaction held(other, SQLite::TransactionBehavior::IMMEDIATE);
    EXPECT_EQ(http_get(service.port(), "/update_likes.php?block_nm=sea").status, 503);
    EXPECT_EQ(http_get(service.port(), "/sea/sea_index.zip").status, 200);
    EXPECT_FALSE(service.store().flush_downloads()) << "the lock is held";
    EXPECT_EQ(http_get(service.port(), "/get_block.php?id=").status, 200) << "readers go on";
  }
  EXPECT_EQ(service.likes_of("sea"), 0);
  EXPECT_EQ(service.downloads_of("sea"), 1) << "the download waited for the lock";
  EXPECT_EQ(http_get(service.port(), "/update_likes.php?block_nm=sea").status, 200);
  EXPECT_EQ(http_get(service.port(), "/sea/sea_index.zip").status, 200);
  EXPECT_EQ(service.likes_of("sea"), 1);
  EXPECT_EQ(service.downloads_of("sea"), 2);
}

TEST(StoreBusyTest, LikeWaitingForTheDatabaseDoesNotHoldUpOtherRequests) {
  ServerConfig config = test_server_config();
  config.threads = 1;  // one request thread: a like that held it would stop everything
  RunningService service(config, SqliteStoreOptions{.busy_timeout_ms = 20000});
  service.publish(folder_recipe("sea"));
  SQLite::Database other(content_database(service.data()), SQLite::OPEN_READWRITE);
  auto held = std::make_unique<SQLite::Transaction>(other, SQLite::TransactionBehavior::IMMEDIATE);

  std::atomic<bool> like_answered{false};
  int like_status = 0;
  std::thread liker([&] {
    like_status = http_get(service.port(), "/update_likes.php?block_nm=sea").status;
    like_answered = true;
  });
  // The like is with the counter writer, which cannot take the lock.
  EXPECT_TRUE(px::test::pump_until([] { return counter_writer_stats().queued.load() == 1; }, [] {}))
      << "the like never reached the counter writer";
  EXPECT_EQ(http_get(service.port(), "/get_block.php?id=").status, 200);
  EXPECT_EQ(http_get(service.port(), "/sea/sea_pdx1.zip").status, 200);
  EXPECT_FALSE(like_answered) << "the like is answered only once it is written";
  held.reset();  // the other writer is done; the waiting like goes through
  liker.join();
  EXPECT_EQ(like_status, 200);
  EXPECT_EQ(service.likes_of("sea"), 1);
}

}  // namespace
}  // namespace pondrix::content::test
