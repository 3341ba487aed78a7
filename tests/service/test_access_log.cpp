// The access log: one line per request, with the fixed route name and never the text
// a client sent (paths, queries, bodies, push tokens), and no line a client can break
// or forge; in a file of its own when asked, opened again on SIGHUP.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "service/http/access_log.h"
#include "service/service_log.h"
#include "tests/service/author_folder_builder.h"
#include "tests/service/http_exchange.h"
#include "tests/service/running_service.h"
#include "tests/service/tool_process.h"
#include "tests/support/pump_until.h"
#include "tests/support/temp_dir.h"

namespace pondrix::content::test {
namespace {

// What went to standard error since CaptureStderr, the held access lines with it.
std::string captured_log() {
  // Lines may still be held in memory when the replies are in, so they are flushed while the
  // capture is running. Without this the returned text could lack the last ones.
  flush_log();
  return ::testing::internal::GetCapturedStderr();
}

// Picks out the lines that hold ": access ", the text right after the level, and keeps their
// order. Other service messages in the same capture are left out, so a test can match line i to
// request i.
std::vector<std::string> access_lines(const std::string& log) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    if (line.find(": access ") != std::string::npos) lines.push_back(line);
  }
  return lines;
}

// The token is the caller's, while the hwid is fixed at "device-1"; the first test searches the
// log for both, as either one there would be client text leaking.
std::string registration_body(const std::string& token) {
  return nlohmann::json{{"request",
                         {{"application", "ABCDE-12345"},
                          {"push_token", token},
                          {"language", "en"},
                          {"hwid", "device-1"},
                          {"timezone", 3600},
                          {"device_type", 3}}}}
      .dump();
}

// A request may hold more header lines after its first, joined with CRLF. The test appends Host,
// Connection and the empty line itself, so the text must not end in a line break.
struct Sent {
  const char* request;  // without the closing empty line
  const char* line;     // what its access line holds after the time and level
};

TEST(AccessLogTest, WritesOneLinePerRequestWithoutTheTextTheClientSent) {
  RunningService service;
  service.publish(folder_recipe("sky"));
  const std::string token = "a1b2c3d4e5f6secret-push-token";
  const std::string body = registration_body(token);
  // The length is taken from the built body, so changing the JSON or the token needs no change
  // here.
  const std::string post =
      "POST /json/1.3/registerDevice HTTP/1.1\r\nHost: 127.0.0.1\r\n"
      "Connection: close\r\nContent-Length: " +
      std::to_string(body.size()) + "\r\n\r\n" + body;
  // The date in 2100 lies after the archive's own time, which gives a 304 with no bytes. In the
  // two escaped requests %0D%0A stands for a line break and %1B for the escape byte: a log that
  // wrote the decoded path or query would be split in two or carry a raw control byte.
  const Sent sent[] = {
      {"GET /get_block.php?id=private-words HTTP/1.1", "route=get_block status=200"},
      {"GET /sky/sky_index.zip HTTP/1.1", "route=index_archive status=200"},
      {"HEAD /sky/sky_index.zip HTTP/1.1", "method=HEAD route=index_archive status=200 bytes=0"},
      {"GET /sky/sky_index.zip HTTP/1.1\r\nIf-Modified-Since: Fri, 01 Jan 2100 00:00:00 GMT",
       "method=GET route=index_archive status=304 bytes=0 "},
      {"GET /a%0D%0A2026-12-25T00:00:00Z%20error:%20forged HTTP/1.1", "route=other status=404"},
      {"GET /update_likes.php?block_nm=%1B%5B31m HTTP/1.1", "route=update_likes status=200"},
  };
  ::testing::internal::CaptureStderr();
  for (const Sent& one : sent) {
    exchange(service.port(),
             std::string(one.request) + "\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  }
  // Sent after the table's requests, which is why its line is looked for at lines.back() and not
  // at an index of the table.
  const Exchange registered = exchange(service.port(), post);
  const std::string log = captured_log();

  // A registration that was refused would make the search for its token prove little, so success
  // is required first. at(0) throws when no reply came back.
  ASSERT_EQ(parse_replies(registered.received).at(0).status, 200);
  const std::vector<std::string> lines = access_lines(log);
  // Six requests from the table and the registration make seven lines. The count alone would miss
  // a forged line, since "error: forged" on a line of its own has no ": access " and is filtered
  // out; the search below covers that.
  ASSERT_EQ(lines.size(), std::size(sent) + 1) << log;
  for (size_t i = 0; i < std::size(sent); ++i) {
    EXPECT_NE(lines[i].find(sent[i].line), std::string::npos) << lines[i];
    EXPECT_NE(lines[i].find(" info: access client=127.0.0.1 "), std::string::npos) << lines[i];
  }
  EXPECT_NE(lines.back().find("method=POST route=register_device status=200"), std::string::npos);
  // The whole log is searched, not just the access lines, so a leak through another message of the
  // service is found too.
  for (const char* secret : {token.c_str(), "private-words", "forged", "\x1b", "device-1"}) {
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
  }
}

struct Threshold {
  const char* setting;
  std::vector<int> written;  // of the statuses 200, 404, 503, 500
};

// A quieter setting keeps only the replies the service could not give.
TEST(AccessLogTest, WritesOnlyTheLevelsTheSettingAsksFor) {
  // The rows show how statuses map to levels: 200 and 404 are info, 503 is warning and 500 is
  // error. With "warning" the first two are dropped and 503, 500 remain; "off" leaves nothing.
  const Threshold thresholds[] = {
      {"info", {200, 404, 503, 500}},
      {"warning", {503, 500}},
      {"error", {500}},
      {"off", {}},
  };
  for (const Threshold& threshold : thresholds) {
    SCOPED_TRACE(threshold.setting);
    const AccessLogLevel least = parse_access_log_level(threshold.setting);
    ::testing::internal::CaptureStderr();
    for (const int status : {200, 404, 503, 500}) {
      log_access({"192.0.2.1", "GET", RouteName::kGetBlock, status, 10, {}}, least);
    }
    const std::vector<std::string> lines = access_lines(captured_log());
    // Must stop the test on a mismatch, because the loop below uses the same index for both lists.
    ASSERT_EQ(lines.size(), threshold.written.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_NE(lines[i].find("status=" + std::to_string(threshold.written[i])), std::string::npos);
    }
  }
  ::testing::internal::CaptureStderr();
  // The last argument is the least level to write, not the level of the line. Both calls pass
  // info, yet the lines come out as warning and error, so the level follows from the status.
  log_access({"192.0.2.1", "GET", RouteName::kGetBlock, 503, 0, {}}, LogLevel::info);
  log_access({"192.0.2.1", "GET", RouteName::kGetBlock, 500, 0, {}}, LogLevel::info);
  const std::string levels = captured_log();
  EXPECT_NE(levels.find("Z warning: access "), std::string::npos) << levels;
  EXPECT_NE(levels.find("Z error: access "), std::string::npos) << levels;
  // An unknown word is refused with an exception instead of falling back to some default level.
  EXPECT_THROW(parse_access_log_level("debug"), std::invalid_argument);
}

// The raw text handed to log_line, and the escaped form expected after the level.
struct Hostile {
  const char* text;
  const char* written;
};

// Whether the file comes to hold `text` (the lines are held up to 100 ms before they
// are written).
bool comes_to_hold(const std::filesystem::path& path, const std::string& text) {
  // The writer is another process, so there is nothing to drive between checks and the second
  // function is empty. The file is read afresh at each check.
  return px::test::pump_until([&] { return read_file(path).find(text) != std::string::npos; },
                              [] {});
}

TEST(AccessLogFileTest, LinesGoToTheFileAndSighupOpensItAgainAfterARotation) {
  px::test::TempDir data;
  px::test::TempDir logs;
  const std::filesystem::path log = logs.path() / "access.log";
  // Port 0 lets the system pick a free port, which serving.port() then gives.
  ServingTool serving(
      {"serve", "--data", data.path().string(), "--port", "0", "--access-log-file", log.string()});
  ASSERT_NE(serving.port(), 0) << serving.first_line();
  EXPECT_EQ(http_get(serving.port(), "/get_block.php?id=").status, 200);
  // The first line has to be on disk before the file is moved. If it were still held at the
  // SIGHUP, it could land in the new file and break the check that get_block is absent there.
  ASSERT_TRUE(comes_to_hold(log, "route=get_block status=200")) << read_file(log);

  // What a log rotation does: the file is moved, then the process told.
  const std::filesystem::path rotated = logs.path() / "access.log.1";
  // A rename does not touch the open file: until the signal is handled, the process goes on
  // writing to what is now access.log.1.
  std::filesystem::rename(log, rotated);
  serving.signal(SIGHUP);
  // Signals are handled at a time of the process's choosing. The file showing up again under its
  // old name tells that it was reopened; a request sent sooner could still be logged to the
  // rotated file.
  ASSERT_TRUE(px::test::pump_until([&] { return std::filesystem::exists(log); }, [] {}));
  EXPECT_EQ(http_get(serving.port(), "/get_count_like_downloads.php").status, 200);
  ASSERT_TRUE(comes_to_hold(log, "route=get_counters status=200")) << read_file(log);
  // Each request must be in one file and not the other: get_block in the rotated one, get_counters
  // in the new one.
  EXPECT_EQ(read_file(log).find("route=get_block"), std::string::npos);
  EXPECT_EQ(read_file(rotated).find("route=get_counters"), std::string::npos);
  EXPECT_EQ(serving.stop(SIGTERM), 0);
}

// Opening a file for writing can create the file but not its parent folder, so a path below a
// missing folder fails whatever rights the test runs with.
TEST(AccessLogFileTest, AFileThatCannotBeOpenedStopsTheStart) {
  px::test::TempDir data;
  const std::string missing = (data.path() / "no-such-folder" / "access.log").string();
  const ToolRun run = run_tool(
      {"serve", "--data", data.path().string(), "--port", "0", "--access-log-file", missing});
  EXPECT_NE(run.exit_code, 0);
  EXPECT_NE(run.err.find("access log " + missing), std::string::npos) << run.err;
}

// Whatever reaches a log line stays on that one line and can be read back.
TEST(ServiceLogEscapingTest, KeepsEveryLineOneLineOfPrintableText) {
  // Escaping works byte by byte: a line feed becomes the four characters \x0a, and the two UTF-8
  // bytes of é become \xc3\xa9. A backslash is doubled, so that text which already reads \x0a can
  // be told from an escaped line feed.
  const Hostile cases[] = {
      {"a\nb", "a\\x0ab"},
      {"a\r\n2026-12-25T00:00:00Z error: forged", "a\\x0d\\x0a2026-12-25T00:00:00Z error: forged"},
      {"\x1b[31mred", "\\x1b[31mred"},
      {"back\\slash", "back\\\\slash"},
      {"caf\xc3\xa9", "caf\\xc3\\xa9"},
      {"del\x7f", "del\\x7f"},
  };
  for (const Hostile& c : cases) {
    SCOPED_TRACE(c.written);
    ::testing::internal::CaptureStderr();
    log_line(LogLevel::info, c.text);
    const std::string line = captured_log();
    EXPECT_TRUE(line.ends_with(std::string("Z info: ") + c.written + "\n")) << line;
    // The first line feed must also be the last character, which means there is exactly one. A
    // line without any fails as well.
    EXPECT_EQ(line.find('\n'), line.size() - 1);
  }
}

}  // namespace
}  // namespace pondrix::content::test
