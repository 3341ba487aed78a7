// GET /metrics as a Prometheus server scrapes it: requests by route and status, never
// by the path as sent, their durations, the counter writer's queue and commits, and
// whether the store answers; shown to operators only.

#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <sstream>
#include <string>

#include "service/authoring/package_publisher.h"
#include "service/http/content_routes.h"
#include "service/http/content_server.h"
#include "service/store/archive_files.h"
#include "service/store/postgres_schema.h"
#include "service/store/store_factory.h"
#include "service/store/store_schema.h"
#include "tests/service/http_exchange.h"
#include "tests/service/postgres_cluster.h"
#include "tests/service/running_service.h"

namespace pondrix::content::test {
namespace {

// The value of one series ("name{labels}"), or -1 when the page does not hold it.
double value_of(const std::string& page, const std::string& series) {
  std::istringstream lines(page);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(series + " ")) return std::stod(line.substr(series.size() + 1));
  }
  return -1;
}

std::string scrape(uint16_t port) {
  const HttpReply reply = http_get(port, "/metrics");
  EXPECT_EQ(reply.status, 200);
  return reply.body;
}

// A request is recorded once its reply is done, which may be a moment after the
// client has read it: the page is asked for again until it shows the series as
// expected, a bounded number of times.
std::string scrape_until(uint16_t port, const std::string& series, double expected) {
  std::string page;
  for (int attempt = 0; attempt < 100; ++attempt) {
    page = scrape(port);
    if (value_of(page, series) == expected) break;
    ::usleep(20000);
  }
  return page;
}

TEST(MetricsTest, CountRequestsByRouteAndStatusNeverByThePathSent) {
  RunningService service;
  service.publish(folder_recipe("sky"));
  const uint16_t port = service.port();
  ASSERT_EQ(http_get(port, "/get_block.php?id=").status, 200);
  ASSERT_EQ(http_get(port, "/get_block.php?id=3").status, 200);
  ASSERT_EQ(http_get(port, "/sky/sky_index.zip").status, 200);
  // The client's copy is current: no byte of the archive goes out.
  ASSERT_EQ(http_request(port, "GET", "/sky/sky_index.zip",
                         {"If-Modified-Since: Fri, 01 Jan 2100 00:00:00 GMT"})
                .status,
            304);
  ASSERT_EQ(http_get(port, "/update_likes.php?block_nm=sky").status, 200);
  // Hostile paths, each of which would be a label value of its own if paths were.
  for (const char* path : {"/evil%22%7Droute%3D%22x", "/a%0Ab", "/nowhere/nowhere_pdx1.zip"}) {
    ASSERT_EQ(http_get(port, path).status, 404) << path;
  }
  const std::string page =
      scrape_until(port, R"(pondrix_requests_total{route="other",status="404"})", 2);

  EXPECT_EQ(value_of(page, R"(pondrix_requests_total{route="get_block",status="200"})"), 2);
  EXPECT_EQ(value_of(page, R"(pondrix_requests_total{route="index_archive",status="200"})"), 1);
  EXPECT_EQ(value_of(page, R"(pondrix_requests_total{route="index_archive",status="304"})"), 1);
  EXPECT_EQ(value_of(page, R"(pondrix_requests_total{route="update_likes",status="200"})"), 1);
  EXPECT_EQ(value_of(page, R"(pondrix_requests_total{route="question_archive",status="404"})"), 1);
  EXPECT_EQ(value_of(page, R"(pondrix_requests_total{route="other",status="404"})"), 2);
  EXPECT_EQ(page.find("evil"), std::string::npos);
  // The histogram is cumulative: its last bucket and its count are every request.
  EXPECT_EQ(
      value_of(page, R"(pondrix_request_duration_seconds_bucket{route="get_block",le="+Inf"})"), 2);
  EXPECT_EQ(value_of(page, R"(pondrix_request_duration_seconds_count{route="get_block"})"), 2);
  EXPECT_GT(value_of(page, R"(pondrix_request_duration_seconds_sum{route="get_block"})"), 0);
  const auto archive = std::filesystem::file_size(service.data() / "files/sky/sky_index.zip");
  EXPECT_EQ(value_of(page, R"(pondrix_response_bytes_total{route="index_archive"})"),
            static_cast<double>(archive));
  EXPECT_EQ(value_of(page, "pondrix_store_reachable"), 1);

  // Every line is a comment or a sample in the text format.
  const std::regex sample(R"([a-z_]+(\{[a-z_]+="[^"\\\n]*"(,[a-z_]+="[^"\\\n]*")*\})? [0-9.e+-]+)");
  std::istringstream lines(page);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_TRUE(line.starts_with("# HELP ") || line.starts_with("# TYPE ") ||
                std::regex_match(line, sample))
        << line;
  }
}

// A scraper is told the format's version, and the page says which program answers.
TEST(MetricsTest, ArePrometheusTextOfItsVersionWithTheBuildInfo) {
  RunningService service;
  const HttpReply reply = http_get(service.port(), "/metrics");
  ASSERT_EQ(reply.status, 200);
  EXPECT_EQ(reply.headers.at("content-type"), "text/plain; version=0.0.4");
  const std::string info = std::string(R"(pondrix_content_build_info{version=")") +
                           PONDRIX_VERSION + R"(",sqlite_schema=")" +
                           std::to_string(sqlite_schema_version()) + R"(",postgres_schema=")" +
                           std::to_string(postgres_schema_version()) + R"("})";
  EXPECT_EQ(value_of(reply.body, info), 1) << reply.body.substr(0, 400);
  EXPECT_NE(reply.body.find("# TYPE pondrix_content_build_info gauge\n"), std::string::npos);
}

// The writer's figures are the process's, so the test reads how much they moved.
TEST(MetricsTest, ShowTheCounterWritersCommitsAndAnEmptyQueueOnceAnswered) {
  RunningService service;
  service.publish(folder_recipe("sky"));
  const std::string before = scrape(service.port());
  constexpr int kLikes = 5;
  for (int i = 0; i < kLikes; ++i) {
    ASSERT_EQ(http_get(service.port(), "/update_likes.php?block_nm=sky").status, 200);
  }
  const std::string after = scrape(service.port());
  const double commits = value_of(after, "pondrix_counter_commit_size_count") -
                         value_of(before, "pondrix_counter_commit_size_count");
  EXPECT_GE(commits, 1);
  EXPECT_LE(commits, kLikes);
  EXPECT_EQ(value_of(after, "pondrix_counter_commit_size_sum") -
                value_of(before, "pondrix_counter_commit_size_sum"),
            kLikes);
  EXPECT_EQ(value_of(after, R"(pondrix_counter_commit_size_bucket{le="+Inf"})"),
            value_of(after, "pondrix_counter_commit_size_count"));
  EXPECT_EQ(value_of(after, "pondrix_counter_queue_length"), 0);
}

struct Reader {
  const char* name;
  const char* source;     // the loopback address the request comes from
  const char* forwarded;  // an X-Forwarded-For field, or nullptr for none
  int status;
};

// Loopback or a trusted proxy asking for itself may read them; a request forwarded
// for anyone, trusted or not, may not, so a proxy in front never shows them.
TEST(MetricsTest, AreShownOnlyToRequestsNotForwardedForAnyone) {
  ServerConfig config = test_server_config();
  config.trusted_proxies = TrustedProxies::parse("127.0.0.1");
  RunningService service(config);
  const Reader readers[] = {
      {"this machine", "127.0.0.1", nullptr, 200},
      {"another loopback address", "127.0.0.3", nullptr, 200},
      {"forwarded by the trusted proxy", "127.0.0.1", "203.0.113.7", 403},
      {"forwarded for the proxy itself", "127.0.0.1", "127.0.0.1", 403},
      {"forwarded by an untrusted peer", "127.0.0.3", "127.0.0.1", 403},
  };
  for (const Reader& reader : readers) {
    SCOPED_TRACE(reader.name);
    std::string request = "GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (reader.forwarded != nullptr)
      request += std::string("X-Forwarded-For: ") + reader.forwarded + "\r\n";
    const std::vector<HttpReply> replies =
        parse_replies(exchange_from(service.port(), reader.source, request + "\r\n").received);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].status, reader.status);
    EXPECT_EQ(replies[0].body.starts_with("# HELP pondrix_"), reader.status == 200);
  }
}

// The database goes away under a running service: the gauge says so, as health does.
TEST(MetricsTest, ShowAStoreThatCannotBeReached) {
  PostgresCluster& cluster = PostgresCluster::shared();
  const std::string uri = cluster.new_database();
  const std::unique_ptr<ContentStore> store = open_store({StoreKind::kPostgres, uri});
  px::test::TempDir data;
  std::filesystem::create_directories(files_folder(data.path()));
  ContentRoutes routes(*store, canonical_files_root(data.path()));
  ContentServer server(test_server_config(), routes);
  ASSERT_EQ(value_of(scrape(server.port()), "pondrix_store_reachable"), 1);
  cluster.drop_database(uri);
  ::testing::internal::CaptureStderr();
  const std::string page = scrape(server.port());
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(value_of(page, "pondrix_store_reachable"), 0);
}

}  // namespace
}  // namespace pondrix::content::test
