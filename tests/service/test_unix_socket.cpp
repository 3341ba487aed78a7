// serve on a Unix socket, as behind nginx on the same machine: a peer of the socket is
// the client "unix" unless --trusted-proxy unix lets it name the client, and the socket
// file is replaced when a killed process left it, kept while a server answers on it,
// and removed at the stop.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/service/author_folder_builder.h"
#include "tests/service/http_exchange.h"
#include "tests/service/tool_process.h"
#include "tests/support/pump_until.h"
#include "tests/support/temp_dir.h"

namespace pondrix::content::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> serve_args(const fs::path& folder, std::vector<std::string> more) {
  std::vector<std::string> args = {"serve", "--data", (folder / "data").string(), "--listen-socket",
                                   (folder / "s.sock").string()};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST(UnixSocketTest, APeerOfTheSocketNamesTheClientOnlyWhenUnixIsTrusted) {
  struct Case {
    const char* name;
    std::vector<std::string> trust;
    const char* client;  // as the access line names it
  };
  const Case cases[] = {
      {"unix trusted", {"--trusted-proxy", "unix"}, "client=203.0.113.7 "},
      {"no proxy trusted", {}, "client=unix "},
      {"only a loopback proxy trusted", {"--trusted-proxy", "127.0.0.1"}, "client=unix "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    px::test::TempDir folder;
    const fs::path log = folder.path() / "access.log";
    std::vector<std::string> more = {"--access-log-file", log.string()};
    more.insert(more.end(), c.trust.begin(), c.trust.end());
    ServingTool serving(serve_args(folder.path(), more));
    ASSERT_EQ(serving.first_line(),
              "listening on http://localhost/ at unix:" + (folder.path() / "s.sock").string());
    EXPECT_EQ(serving.port(), 0);

    const HttpReply reply = unix_get((folder.path() / "s.sock").string(),
                                     "/get_block.php?id=", {"X-Forwarded-For: 203.0.113.7"});
    EXPECT_EQ(reply.status, 200);
    ASSERT_TRUE(px::test::pump_until(
        [&] { return read_file(log).find("route=get_block") != std::string::npos; }, [] {}))
        << read_file(log);
    EXPECT_NE(read_file(log).find(c.client), std::string::npos) << read_file(log);
    EXPECT_EQ(serving.stop(SIGTERM), 0);
  }
}

TEST(UnixSocketTest, TheFileIsReplacedWhenStaleKeptWhileServedAndRemovedAtTheStop) {
  px::test::TempDir folder;
  const fs::path socket = folder.path() / "s.sock";
  {
    ServingTool first(serve_args(folder.path(), {"--listen-socket-mode", "600"}));
    ASSERT_NE(first.first_line().find(" at unix:"), std::string::npos) << first.first_line();
    struct stat status {};
    ASSERT_EQ(::stat(socket.c_str(), &status), 0);
    EXPECT_TRUE(S_ISSOCK(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    // A second process must not take the address of a server that answers on it.
    const ToolRun second = run_tool(serve_args(folder.path(), {}));
    EXPECT_NE(second.exit_code, 0);
    EXPECT_NE(second.err.find("another server is listening on it"), std::string::npos)
        << second.err;
    // A peer on this machine that no proxy forwarded may read the metrics.
    EXPECT_EQ(unix_get(socket.string(), "/metrics").status, 200);
    first.stop(SIGKILL);
  }
  ASSERT_TRUE(fs::exists(fs::symlink_status(socket)));  // what a killed process leaves

  {
    ServingTool restarted(serve_args(folder.path(), {}));
    ASSERT_NE(restarted.first_line().find(" at unix:"), std::string::npos)
        << restarted.first_line();
    EXPECT_EQ(unix_get(socket.string(), "/get_count_like_downloads.php").status, 200);
    EXPECT_EQ(restarted.stop(SIGTERM), 0);
  }
  EXPECT_FALSE(fs::exists(fs::symlink_status(socket)));

  // Whatever else stands at the path is left as it is.
  const fs::path plain = folder.path() / "plain";
  write_file(plain, "keep");
  const ToolRun refused = run_tool(
      {"serve", "--data", (folder.path() / "data").string(), "--listen-socket", plain.string()});
  EXPECT_NE(refused.exit_code, 0);
  EXPECT_NE(refused.err.find("the path exists and is not a socket"), std::string::npos)
      << refused.err;
  EXPECT_EQ(read_file(plain), "keep");
}

}  // namespace
}  // namespace pondrix::content::test
