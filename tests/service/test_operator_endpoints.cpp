// What an operator's tools ask of the service: /healthz for a proxy or supervisor,
// HEAD for a check that changes nothing, and --version.

#include <gtest/gtest.h>

#include "service/authoring/package_publisher.h"
#include "service/http/content_routes.h"
#include "service/http/content_server.h"
#include "service/store/archive_files.h"
#include "service/store/store_factory.h"
#include "tests/service/http_exchange.h"
#include "tests/service/postgres_cluster.h"
#include "tests/service/running_service.h"
#include "tests/service/tool_process.h"

namespace pondrix::content::test {
namespace {

std::string head_of(uint16_t port, const std::string& target) {
  return test::exchange(
             port, "HEAD " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n")
      .received;
}

TEST(OperatorEndpointsTest, HealthIsOkWhileTheStoreAnswers) {
  RunningService service;
  const HttpReply reply = http_get(service.port(), "/healthz");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, "ok\n");
}

// HEAD of an index archive tells its size and type but is no install, and a like is
// never taken by HEAD.
TEST(OperatorEndpointsTest, HeadSendsNoBodyAndCountsNothing) {
  RunningService service;
  service.publish(folder_recipe("sky"));
  const std::string index = head_of(service.port(), "/sky/sky_index.zip");
  const auto size = std::filesystem::file_size(service.data() / "files/sky/sky_index.zip");
  EXPECT_TRUE(index.starts_with("HTTP/1.1 200")) << index;
  EXPECT_NE(index.find("Content-Length: " + std::to_string(size)), std::string::npos) << index;
  EXPECT_TRUE(index.ends_with("\r\n\r\n")) << "a body came with the head";
  EXPECT_TRUE(
      head_of(service.port(), "/update_likes.php?block_nm=sky").starts_with("HTTP/1.1 405"));
  EXPECT_TRUE(head_of(service.port(), "/get_block.php").starts_with("HTTP/1.1 200"));
  EXPECT_TRUE(head_of(service.port(), "/nowhere/nowhere_index.zip").starts_with("HTTP/1.1 404"));
  EXPECT_EQ(service.downloads_of("sky"), 0);
  EXPECT_EQ(service.likes_of("sky"), 0);
}

// The database goes away under a running service (here it is dropped): health says so
// with 503 rather than 200.
TEST(OperatorEndpointsTest, HealthReportsAStoreThatCannotBeReached) {
  PostgresCluster& cluster = PostgresCluster::shared();
  const std::string uri = cluster.new_database();
  const std::unique_ptr<ContentStore> store = open_store({StoreKind::kPostgres, uri});
  px::test::TempDir data;
  std::filesystem::create_directories(files_folder(data.path()));
  ContentRoutes routes(*store, canonical_files_root(data.path()));
  ContentServer server(test_server_config(), routes);
  ASSERT_EQ(http_get(server.port(), "/healthz").status, 200);
  cluster.drop_database(uri);
  ::testing::internal::CaptureStderr();
  const HttpReply reply = http_get(server.port(), "/healthz");
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(reply.status, 503);
  EXPECT_EQ(reply.body, "store unreachable\n");
}

TEST(OperatorEndpointsTest, VersionNamesTheReleaseAndTheSchemas) {
  const ToolRun run = run_tool({"--version"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(run.out.starts_with("pondrix-content ")) << run.out;
  EXPECT_NE(run.out.find("SQLite schema 5, PostgreSQL schema 5"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace pondrix::content::test
