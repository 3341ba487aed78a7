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

}  // namespace
}  // namespace pondrix::content
