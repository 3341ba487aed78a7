// The service's log lines carry the UTC time and their level before the wording.

#include "service/service_log.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace pondrix::content {
namespace {

TEST(ServiceLog, EveryLineCarriesTheTimeAndTheLevel) {
  const std::regex stamped(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ (info|warning|error): .*\n)");
  const std::vector<std::pair<LogLevel, std::string>> cases = {
      {LogLevel::info, "info: serving"},
      {LogLevel::warning, "warning: store busy"},
      {LogLevel::error, "error: cannot open"},
  };
  for (const auto& [level, expected] : cases) {
    ::testing::internal::CaptureStderr();
    log_line(level, expected.substr(expected.find(' ') + 1));
    const std::string line = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::regex_match(line, stamped)) << line;
    EXPECT_NE(line.find("Z " + expected + "\n"), std::string::npos) << line;
  }
  ::testing::internal::CaptureStderr();
  log_line("no level given");
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("Z warning: no level given\n"),
            std::string::npos);
}

// Held lines keep their place: they go out before any line written after them, and
// when the flusher that serves them ends.
TEST(ServiceLog, HeldLinesKeepTheOrderOfTheCallsAndAreWrittenAtTheFlushersEnd) {
  ::testing::internal::CaptureStderr();
  log_line_soon(LogLevel::info, "access one");
  log_line(LogLevel::warning, "store busy");
  const std::string ordered = ::testing::internal::GetCapturedStderr();
  const size_t held = ordered.find("info: access one\n");
  ASSERT_NE(held, std::string::npos) << ordered;
  EXPECT_LT(held, ordered.find("warning: store busy\n")) << ordered;

  ::testing::internal::CaptureStderr();
  {
    const LogFlusher flusher(std::chrono::hours(1));
    log_line_soon(LogLevel::info, "access two");
  }
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("info: access two\n"), std::string::npos);
}

}  // namespace
}  // namespace pondrix::content
