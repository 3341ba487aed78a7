// The deploy kit's nginx site in front of two serve processes on one PostgreSQL store,
// and in front of one on SQLite, as an operator runs them: HTTPS on a loopback port,
// the processes behind it on ports of their own (or on Unix sockets), the question
// archives read from the data folder by nginx.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <functional>
#include <memory>

#include "service/store/store_factory.h"
#include "tests/service/author_folder_builder.h"
#include "tests/service/http_exchange.h"
#include "tests/service/https_client.h"
#include "tests/service/nginx_front.h"
#include "tests/service/postgres_cluster.h"
#include "tests/service/tool_process.h"
#include "tests/support/pump_until.h"
#include "tests/support/temp_dir.h"

namespace pondrix::content::test {
namespace {

namespace fs = std::filesystem;

// Two ports for nginx that differ, each free a moment ago.
std::pair<uint16_t, uint16_t> two_free_ports() {
  const uint16_t first = free_loopback_port();
  uint16_t second = free_loopback_port();
  while (second == first) second = free_loopback_port();
  return {first, second};
}

// The log's first line that holds needle, without its newline.
std::string line_with(const std::string& log, const std::string& needle) {
  const size_t at = log.find(needle);
  if (at == std::string::npos) return {};
  const size_t start = log.rfind('\n', at) == std::string::npos ? 0 : log.rfind('\n', at) + 1;
  return log.substr(start, log.find('\n', at) - start);
}

// The two deployments: several processes on PostgreSQL, one on SQLite (the default).
struct Deployment {
  const char* name;
  bool postgres;
  int processes;
  bool over_sockets = false;  // the processes on Unix sockets, not on loopback ports
};

class NginxFrontTest : public ::testing::TestWithParam<Deployment> {
 protected:
  void SetUp() override {
    // Readable by nginx's user, as /var/lib/pondrix-content is (the archives are).
    fs::permissions(data.path(),
                    fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                        fs::perms::others_exec,
                    fs::perm_options::add);
    if (GetParam().postgres) {
      location = {StoreKind::kPostgres, PostgresCluster::shared().new_database()};
    } else {
      location = {StoreKind::kSqlite, (data / "content.sqlite").string()};
    }
    const std::string store = (GetParam().postgres ? "" : "sqlite:") + location.target;
    write_author_folder(source / "sea",
                        folder_recipe("sea", {"Why is the sea salty?", "Why is the sky blue?"}));
    const ToolRun published = run_tool(
        {"add-package", "--data", data.str(), "--store", store, (source / "sea").string()});
    ASSERT_EQ(published.exit_code, 0) << published.err;
    // nginx's workers run as another user: the sockets' folder lets them through.
    fs::permissions(sockets.path(), fs::perms::others_exec, fs::perm_options::add);
    for (int i = 0; i < GetParam().processes; ++i) {
      std::vector<std::string> args = {"serve", "--data",           data.str(),   "--store",
                                       store,   "--accel-redirect", "/.archives/"};
      const std::string socket = (sockets.path() / ("p" + std::to_string(i) + ".sock")).string();
      const std::vector<std::string> listen =
          GetParam().over_sockets
              ? std::vector<std::string>{"--listen-socket", socket, "--listen-socket-mode", "666",
                                         "--trusted-proxy", "unix"}
              : std::vector<std::string>{"--port", "0", "--trusted-proxy", "127.0.0.1"};
      args.insert(args.end(), listen.begin(), listen.end());
      processes.push_back(std::make_unique<ServingTool>(args));
      if (GetParam().over_sockets) {
        ASSERT_NE(processes.back()->first_line().find(" at unix:"), std::string::npos)
            << processes.back()->first_line();
        upstreams.push_back("unix:" + socket);
      } else {
        ASSERT_NE(processes.back()->port(), 0) << processes.back()->first_line();
        upstreams.push_back(loopback_upstream(processes.back()->port()));
      }
    }
    const auto [http_port, https_port] = two_free_ports();
    nginx = std::make_unique<NginxFront>(
        SiteSettings{http_port, https_port, upstreams, fs::canonical(data.path()) / "files"});
    nginx->start();
  }

  HttpReply get(const std::string& target) {
    return https_get(nginx->https_port(), nginx->certificate(), target);
  }
  CounterRecord stored() { return open_store(location)->counters().front(); }
  // Downloads are written within the processes' flush window, the replies read their
  // counts again within a second and nginx writes its access log at least once a
  // second, so what was answered shows up shortly, not at once.
  static bool shows_up(const std::function<bool()>& check) {
    return px::test::pump_until(
        check, [] {}, std::chrono::seconds(10), std::chrono::milliseconds(50));
  }
  std::string archive(const std::string& file) { return read_file(data / ("files/sea/" + file)); }
  // The first process's own reply, on its port or its socket, not through nginx.
  HttpReply first_process_get(const std::string& target, const std::string& header_line) {
    const std::string& upstream = upstreams.front();
    if (upstream.starts_with("unix:")) return unix_get(upstream.substr(5), target, {header_line});
    return http_request(processes.front()->port(), "GET", target, {header_line});
  }

  px::test::TempDir data;
  px::test::TempDir source;
  px::test::TempDir sockets;
  StoreLocation location;
  std::vector<std::unique_ptr<ServingTool>> processes;
  std::vector<std::string> upstreams;  // as the site's server lines name them
  std::unique_ptr<NginxFront> nginx;
};

// Likes and installs go to every process by turns; each one answered 200 is in the
// store once, and the catalogue and the counters through nginx show them.
TEST_P(NginxFrontTest, EveryAnsweredLikeAndDownloadOfEveryProcessIsCounted) {
  constexpr int kEach = 12;
  const std::string index = archive("sea_index.zip");
  int likes = 0;
  int downloads = 0;
  for (int i = 0; i < kEach; ++i) {
    likes += get("/update_likes.php?block_nm=sea").status == 200;
    const HttpReply fetched = get("/sea/sea_index.zip");
    downloads += fetched.status == 200;
    EXPECT_EQ(fetched.body, index) << "the index archive came through changed";
  }
  EXPECT_EQ(likes, kEach);
  EXPECT_EQ(downloads, kEach);
  for (const std::string& upstream : upstreams) {
    EXPECT_TRUE(shows_up([&] {
      return nginx->access_log().find("upstream=" + upstream + ":200") != std::string::npos;
    })) << "process on "
        << upstream << " answered nothing:\n"
        << nginx->access_log();
  }

  EXPECT_EQ(stored().likes, likes);
  EXPECT_TRUE(shows_up([&] { return stored().downloads == downloads; }))
      << stored().downloads << " downloads stored for " << downloads << " answered";
  const std::string counts = "\"download\":\"" + std::to_string(downloads) + "\"";
  std::string counters;
  EXPECT_TRUE(shows_up([&] {
    counters = get("/get_count_like_downloads.php").body;
    return counters.find(counts) != std::string::npos;
  })) << counters;
  std::string catalogue;
  EXPECT_TRUE(shows_up([&] {
    catalogue = get("/get_block.php?id=").body;
    return catalogue.find(counts) != std::string::npos;
  })) << catalogue.substr(0, 200);
  EXPECT_NE(catalogue.find("\"like\":\"" + std::to_string(likes) + "\""), std::string::npos);
}

using SeveralProcessesTest = NginxFrontTest;

// A process killed outright: nginx sends what would have gone to it to the other one,
// so every request is still answered, and every answered count is stored.
TEST_P(SeveralProcessesTest, TheOtherProcessServesWhenOneIsKilled) {
  processes.front()->stop(SIGKILL);
  constexpr int kRounds = 6;
  const std::string index = archive("sea_index.zip");
  int likes = 0;
  int downloads = 0;
  for (int i = 0; i < kRounds; ++i) {
    const HttpReply health = get("/healthz");
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(health.body, "ok\n");
    EXPECT_EQ(get("/get_block.php?id=").status, 200);
    likes += get("/update_likes.php?block_nm=sea").status == 200;
    const HttpReply fetched = get("/sea/sea_index.zip");
    downloads += fetched.status == 200 && fetched.body == index;
  }
  EXPECT_EQ(likes, kRounds);
  EXPECT_EQ(downloads, kRounds);
  EXPECT_EQ(stored().likes, likes);
  EXPECT_TRUE(shows_up([&] { return stored().downloads == downloads; }))
      << stored().downloads << " downloads stored for " << downloads << " answered";
}

// What the site does itself, without a process: the redirect to HTTPS, gzip of JSON
// (the catalogue compressed by the process, passed on as it is), question archives
// from disk, and nothing of the data folder beyond them.
TEST_P(NginxFrontTest, TheSiteRedirectsCompressesAndServesQuestionArchives) {
  HttpReply plain = http_get(nginx->http_port(), "/get_block.php?id=");
  EXPECT_EQ(plain.status, 301);
  EXPECT_EQ(plain.headers["location"], "https://127.0.0.1/get_block.php?id=");

  const HttpReply whole = get("/get_block.php?id=");
  HttpReply zipped =
      https_get(nginx->https_port(), nginx->certificate(), {"/get_block.php?id=", "gzip", "", ""});
  EXPECT_EQ(zipped.status, 200);
  EXPECT_EQ(zipped.headers["content-encoding"], "gzip");
  EXPECT_LT(zipped.body.size(), whole.body.size());
  // The process's own compressed copy, passed on: nginx does not compress the
  // catalogue again for every client.
  EXPECT_EQ(zipped.body, first_process_get("/get_block.php?id=", "Accept-Encoding: gzip").body);

  HttpReply question = get("/sea/sea_pdx2.zip");
  EXPECT_EQ(question.status, 200);
  EXPECT_EQ(question.body, archive("sea_pdx2.zip"));
  EXPECT_EQ(question.headers["content-type"], "application/zip");
  EXPECT_EQ(question.headers["cache-control"], "public, no-cache")
      << "an update replaces it: a cache must ask again";
  std::string line;
  EXPECT_TRUE(shows_up([&] {
    line = line_with(nginx->access_log(), "GET /sea/sea_pdx2.zip ");
    return !line.empty();
  })) << nginx->access_log();
  EXPECT_NE(line.find("\" 200 "), std::string::npos) << line;
  EXPECT_NE(line.find("upstream=-:-"), std::string::npos) << "a process answered: " << line;
  EXPECT_EQ(stored().downloads, 0) << "a question archive was counted";
  EXPECT_EQ(
      https_get(nginx->https_port(), nginx->certificate(), {"/sea/sea_index.zip", "gzip", "", ""})
          .headers.count("content-encoding"),
      0u)
      << "a ZIP archive was compressed again";

  // A file reached through a link is not served, as the service opens none.
  fs::create_directory(data / "files/sky");
  fs::create_symlink(data / "files/sea/sea_pdx1.zip", data / "files/sky/sky_pdx1.zip");
  const struct {
    const char* target;
    int status;
  } refused[] = {
      {"/.archives/sea/sea_index.zip", 404},  // the hand-over location is internal
      {"/sea/sea_pdx3.zip", 404},             // no such question
      {"/sky/sky_pdx1.zip", 403},             // a link
      {"/sea/sky_pdx1.zip", 404},             // another package's name: to the service
  };
  for (const auto& c : refused) EXPECT_EQ(get(c.target).status, c.status) << c.target;
}

// A thousand one-byte ranges: the site answers them as the processes do, with the
// whole archive once, never a reply of a thousand parts; the install it begins is
// counted once, as the archive it sends.
TEST_P(NginxFrontTest, ManyRangesGetTheWholeArchiveOnce) {
  std::string ranges = "bytes=0-0";
  for (int i = 1; i < 1000; ++i) ranges += "," + std::to_string(i) + "-" + std::to_string(i);
  for (const char* file : {"sea_pdx1.zip", "sea_index.zip"}) {
    SCOPED_TRACE(file);
    const std::string whole = archive(file);
    ASSERT_GT(whole.size(), 1000u) << "each range must fall inside the file";
    const HttpReply reply = https_get(nginx->https_port(), nginx->certificate(),
                                      {std::string("/sea/") + file, "", "", ranges});
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body.size(), whole.size());
    EXPECT_TRUE(reply.body == whole) << "not the archive as published";
  }
  EXPECT_TRUE(shows_up([&] { return stored().downloads == 1; })) << stored().downloads;
}

constexpr Deployment kTwoOnPostgres{"TwoOnPostgres", true, 2};
constexpr Deployment kOneOnSqlite{"OneOnSqlite", false, 1};
constexpr Deployment kTwoOnPostgresOverSockets{"TwoOnPostgresOverSockets", true, 2, true};
std::string deployment_name(const ::testing::TestParamInfo<Deployment>& info) {
  return info.param.name;
}
INSTANTIATE_TEST_SUITE_P(Deployments, NginxFrontTest,
                         ::testing::Values(kTwoOnPostgres, kOneOnSqlite, kTwoOnPostgresOverSockets),
                         deployment_name);
INSTANTIATE_TEST_SUITE_P(Deployments, SeveralProcessesTest,
                         ::testing::Values(kTwoOnPostgres, kTwoOnPostgresOverSockets),
                         deployment_name);

}  // namespace
}  // namespace pondrix::content::test
