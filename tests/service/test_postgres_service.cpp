// The service and the authoring tool on a PostgreSQL store, as an operator runs them:
// a data folder for the archives, --store for the catalogue, and migrate to move a
// SQLite data folder's store over. Two serve processes share one database.

#include <gtest/gtest.h>
#include <signal.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "service/authoring/package_publisher.h"
#include "service/store/store_factory.h"
#include "service/store/store_snapshot.h"
#include "tests/service/author_folder_builder.h"
#include "tests/service/http_exchange.h"
#include "tests/service/postgres_cluster.h"
#include "tests/service/tool_process.h"
#include "tests/support/pump_until.h"
#include "tests/support/temp_dir.h"

namespace pondrix::content::test {
namespace {

class PostgresServiceTest : public ::testing::Test {
 protected:
  ToolRun tool(std::vector<std::string> args) {
    args.insert(args.begin() + 1, {"--data", data.path().string(), "--store", uri});
    return run_tool(args);
  }

  px::test::TempDir data;
  px::test::TempDir source;
  std::string uri = PostgresCluster::shared().new_database();
};

// A like and a download taken by one process are in the other's counters within the
// download window and the counts refresh: the other reads the counts in the database
// again; the wait is a bound far beyond both.
TEST_F(PostgresServiceTest, TwoServeProcessesShareOneStore) {
  write_author_folder(source / "sea", folder_recipe("sea", {"Why is the sea salty?"}));
  const ToolRun published = tool({"add-package", (source / "sea").string()});
  ASSERT_EQ(published.exit_code, 0) << published.err;
  EXPECT_FALSE(std::filesystem::exists(content_database(data.path())))
      << "the catalogue went to the SQLite file, not the --store";
  ServingTool first({"serve", "--data", data.path().string(), "--store", uri, "--port", "0"});
  ServingTool second({"serve", "--data", data.path().string(), "--store", uri, "--port", "0"});
  const uint16_t first_port = first.port();
  const uint16_t second_port = second.port();
  ASSERT_NE(first_port, 0) << first.first_line();
  ASSERT_NE(second_port, 0) << second.first_line();

  const std::string counters = "/get_count_like_downloads.php";
  EXPECT_NE(http_get(second_port, counters).body.find("\"like\":\"0\""), std::string::npos);
  EXPECT_EQ(http_get(first_port, "/update_likes.php?block_nm=sea").status, 200);
  EXPECT_EQ(http_get(first_port, "/sea/sea_index.zip").status, 200);
  const auto shows_both = [](const std::string& body) {
    return body.find("\"like\":\"1\"") != std::string::npos &&
           body.find("\"download\":\"1\"") != std::string::npos;
  };
  std::string after;
  std::string catalogue;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!(shows_both(after) && shows_both(catalogue)) &&
         std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    after = http_get(second_port, counters).body;
    catalogue = http_get(second_port, "/get_block.php?id=").body;
  }
  EXPECT_TRUE(shows_both(after)) << after;
  EXPECT_TRUE(shows_both(catalogue))
      << catalogue.substr(catalogue.size() > 200 ? catalogue.size() - 200 : 0);
  EXPECT_EQ(first.stop(SIGTERM), 0);
  EXPECT_EQ(second.stop(SIGTERM), 0);

  const ToolRun listed = tool({"list"});
  EXPECT_EQ(listed.exit_code, 0) << listed.err;
  EXPECT_NE(listed.out.find("3\tsea\t1\t1\t1\t1\n"), std::string::npos) << listed.out;
}

// Whether get_block.php on port lists a package named name, asked until it says
// shown or a bound far beyond a notification's way passes.
bool catalogue_comes_to(uint16_t port, const std::string& name, bool shown) {
  const auto lists = [&] {
    return http_get(port, "/get_block.php?id=").body.find("\"name\":\"" + name + "\"") !=
           std::string::npos;
  };
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (lists() != shown && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return lists() == shown;
}

// The serve processes keep the version and the published names between requests and
// are told of changes: a package another process publishes shows in both catalogues
// and its archives are served, though both had their replies and names kept from
// before; once unpublished it leaves both catalogues and its archives stay.
TEST_F(PostgresServiceTest, APublicationAndAnUnpublishShowInBothServeProcesses) {
  for (const char* name : {"sea", "sky"}) {
    write_author_folder(source / name, folder_recipe(name, {"Why?"}));
  }
  ASSERT_EQ(tool({"add-package", (source / "sea").string()}).exit_code, 0);
  ServingTool first({"serve", "--data", data.path().string(), "--store", uri, "--port", "0"});
  ServingTool second({"serve", "--data", data.path().string(), "--store", uri, "--port", "0"});
  const uint16_t ports[] = {first.port(), second.port()};
  for (const uint16_t port : ports) {
    ASSERT_NE(port, 0);
    ASSERT_TRUE(catalogue_comes_to(port, "sea", true));
    ASSERT_EQ(http_get(port, "/sea/sea_index.zip").status, 200);
    ASSERT_EQ(http_get(port, "/sky/sky_index.zip").status, 404);
  }

  const ToolRun published = tool({"add-package", (source / "sky").string()});
  ASSERT_EQ(published.exit_code, 0) << published.err;
  const std::string index = read_file(data.path() / "files/sky/sky_index.zip");
  for (const uint16_t port : ports) {
    EXPECT_TRUE(catalogue_comes_to(port, "sky", true)) << port;
    const HttpReply fetched = http_get(port, "/sky/sky_index.zip");
    EXPECT_EQ(fetched.status, 200) << port;
    EXPECT_EQ(fetched.body, index) << port;
  }

  const ToolRun unpublished = tool({"unpublish", "sky"});
  ASSERT_EQ(unpublished.exit_code, 0) << unpublished.err;
  for (const uint16_t port : ports) {
    EXPECT_TRUE(catalogue_comes_to(port, "sky", false)) << port;
    EXPECT_TRUE(catalogue_comes_to(port, "sea", true)) << port;
    EXPECT_EQ(http_get(port, "/sky/sky_index.zip").status, 200) << "installed devices keep it";
  }
  EXPECT_EQ(first.stop(SIGTERM), 0);
  EXPECT_EQ(second.stop(SIGTERM), 0);
}

// A serve process whose listening connection died with the server does not keep its
// cached replies past the restart: a package published after it shows, and its
// archives are served.
TEST_F(PostgresServiceTest, AServerRestartLeavesNoStaleCatalogue) {
  for (const char* name : {"sea", "sky"}) {
    write_author_folder(source / name, folder_recipe(name, {"Why?"}));
  }
  ASSERT_EQ(tool({"add-package", (source / "sea").string()}).exit_code, 0);
  ServingTool serving({"serve", "--data", data.path().string(), "--store", uri, "--port", "0"});
  const uint16_t port = serving.port();
  ASSERT_NE(port, 0) << serving.first_line();
  ASSERT_TRUE(catalogue_comes_to(port, "sea", true));
  ASSERT_EQ(http_get(port, "/sky/sky_index.zip").status, 404);

  PostgresCluster::shared().restart();
  const ToolRun published = tool({"add-package", (source / "sky").string()});
  ASSERT_EQ(published.exit_code, 0) << published.err;
  EXPECT_TRUE(catalogue_comes_to(port, "sky", true));
  EXPECT_EQ(http_get(port, "/sky/sky_index.zip").status, 200);
  EXPECT_EQ(http_get(port, "/healthz").status, 200);
  EXPECT_EQ(serving.stop(SIGTERM), 0);
}

// A serve process killed outright under a stream of likes: every like it answered 200
// is in the database, since each is answered only after its commit.
TEST_F(PostgresServiceTest, NoAnsweredLikeIsLostWhenTheProcessIsKilled) {
  constexpr int kClients = 4;
  constexpr int kMaxLikesEach = 5000;  // a bound; the kill comes long before
  write_author_folder(source / "sea", folder_recipe("sea", {"Why is the sea salty?"}));
  ASSERT_EQ(tool({"add-package", (source / "sea").string()}).exit_code, 0);
  ServingTool serving({"serve", "--data", data.path().string(), "--store", uri, "--port", "0"});
  const uint16_t port = serving.port();
  ASSERT_NE(port, 0) << serving.first_line();

  const std::string like = "GET /update_likes.php?block_nm=sea HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  std::atomic<int64_t> answered{0};
  std::atomic<int64_t> sent{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&] {
      try {
        const int fd = connect_loopback(port);
        for (int i = 0; i < kMaxLikesEach; ++i) {
          ++sent;
          if (request_on(fd, like).status != 200) break;
          ++answered;
        }
        ::close(fd);
      } catch (const std::exception&) {
        // the process went away mid-request: that like was never answered
      }
    });
  }
  // Killed in the middle of the stream, once it has answered some.
  EXPECT_TRUE(px::test::pump_until([&] { return answered.load() >= kClients; }, [] {}))
      << "no like was answered";
  serving.stop(SIGKILL);
  for (std::thread& client : clients) client.join();

  const int64_t stored = open_store({StoreKind::kPostgres, uri})->counters().front().likes;
  EXPECT_GT(answered.load(), 0);
  EXPECT_GE(stored, answered.load()) << "an answered like was lost";
  EXPECT_LE(stored, sent.load());
}

StoreSnapshot filled_sqlite_store(const std::filesystem::path& file) {
  const std::unique_ptr<ContentStore> store = open_store({StoreKind::kSqlite, file.string()});
  store->publish_package({"sea", "iVBORw0KGgo=", true, 2}, [] {});
  store->publish_package({"sky", "iVBORw0KGgo=", false, 1}, [] {});
  for (int i = 0; i < 5; ++i) store->add_like("sea");
  for (int i = 0; i < 7; ++i) store->add_download("sky");
  store->unpublish("sky");
  store->add_open_question("Why do cats purr?", "Active");
  store->add_open_question("Why do we yawn?", "Closed");
  store->save_registration({"app", "token-1", "en", "hw-1", 3600, 3});
  store->save_registration({"app", "token-2", "de", "hw-2", -7200, 1});
  return store->snapshot();
}

TEST_F(PostgresServiceTest, MigrateCopiesEverythingAndChecksTheFigures) {
  const std::filesystem::path file = data / "content.sqlite";
  const StoreSnapshot before = filled_sqlite_store(file);
  const ToolRun migrated = run_tool({"migrate", "--from", "sqlite:" + file.string(), "--to", uri});
  ASSERT_EQ(migrated.exit_code, 0) << migrated.err;
  EXPECT_NE(migrated.out.find("copied\t2\t5\t7\t2\t2\t"), std::string::npos) << migrated.out;
  EXPECT_NE(migrated.out.find("found\t2\t5\t7\t2\t2\t"), std::string::npos) << migrated.out;

  const std::unique_ptr<ContentStore> copy = open_store({StoreKind::kPostgres, uri});
  const StoreSnapshot after = copy->snapshot();
  ASSERT_EQ(after.packages.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(after.packages[i].id, before.packages[i].id);
    EXPECT_EQ(after.packages[i].name, before.packages[i].name);
    EXPECT_EQ(after.packages[i].active, before.packages[i].active);
    EXPECT_EQ(after.packages[i].unpublished, before.packages[i].unpublished);
    EXPECT_EQ(after.packages[i].likes, before.packages[i].likes);
    EXPECT_EQ(after.packages[i].downloads, before.packages[i].downloads);
  }
  EXPECT_TRUE(after.packages[1].unpublished);
  ASSERT_EQ(after.registrations.size(), 2u);
  EXPECT_EQ(after.registrations[1].registration.timezone, -7200);
  EXPECT_EQ(after.registrations[1].updated_at, before.registrations[1].updated_at);
  // The copy goes on where the source stopped: the next ids follow the copied ones.
  EXPECT_EQ(copy->add_open_question("Why is the sky blue?", "Active"), 3);
  EXPECT_EQ(copy->publish_package({"sun", "iVBORw0KGgo=", true, 1}, [] {}), 5);
}

TEST_F(PostgresServiceTest, MigrateIntoAStoreInUseIsRefusedAndChangesNothing) {
  const std::filesystem::path file = data / "content.sqlite";
  filled_sqlite_store(file);
  open_store({StoreKind::kPostgres, uri})->add_open_question("Already here?", "Active");
  const ToolRun refused = run_tool({"migrate", "--from", "sqlite:" + file.string(), "--to", uri});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.err.find("already holds"), std::string::npos) << refused.err;
  const StoreSnapshot after = open_store({StoreKind::kPostgres, uri})->snapshot();
  EXPECT_TRUE(after.packages.empty());
  EXPECT_EQ(after.open_questions.size(), 1u);
  EXPECT_TRUE(after.registrations.empty());
}

// A server that went away and came back is reconnected to: the request that meets the
// dead connection fails, the ones after it are served.
TEST(PostgresRestartTest, TheStoreReconnectsAfterTheServerRestarts) {
  PostgresCluster& cluster = PostgresCluster::shared();
  const std::unique_ptr<ContentStore> store =
      open_store({StoreKind::kPostgres, cluster.new_database()});
  store->publish_package({"sea", "iVBORw0KGgo=", true, 2}, [] {});
  ASSERT_TRUE(store->add_like("sea"));
  cluster.restart();
  int failed = 0;
  for (int attempt = 0; attempt < 3; ++attempt) {
    try {
      store->all_packages();
      break;
    } catch (const StoreError&) {
      ++failed;
    }
  }
  EXPECT_LE(failed, 1);
  EXPECT_TRUE(store->add_like("sea"));
  EXPECT_EQ(store->counters().front().likes, 2) << "an acknowledged like was lost";
}

TEST(StoreOptionTest, AMalformedStoreIsAUsageError) {
  px::test::TempDir data;
  for (const char* store : {"mysql://x", "sqlite:", "content.sqlite"}) {
    const ToolRun run = run_tool({"list", "--data", data.path().string(), "--store", store});
    EXPECT_EQ(run.exit_code, 2) << store;
    EXPECT_NE(run.err.find("--store"), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace pondrix::content::test
