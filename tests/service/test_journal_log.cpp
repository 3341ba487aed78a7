// The service's log as journald files it: when standard error is the journal's stream
// (JOURNAL_STREAM names its device and inode), every line starts with its syslog
// priority, so that journalctl -p err finds the errors; standard error redirected
// elsewhere gets none. Either way every line, the stop line with them, carries the time
// and the level; and what the PostgreSQL server says besides results is a line of the
// service's log too.

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "service/authoring/package_publisher.h"
#include "service/store/postgres_connection.h"
#include "tests/service/author_folder_builder.h"
#include "tests/service/http_exchange.h"
#include "tests/service/postgres_cluster.h"
#include "tests/service/tool_process.h"
#include "tests/support/temp_dir.h"

namespace pondrix::content::test {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// "<device>:<inode>" of a file, as systemd writes JOURNAL_STREAM.
std::string stream_of(const std::filesystem::path& file) {
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0) throw std::runtime_error("cannot stat " + file.string());
  return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
}

struct Destination {
  const char* name;
  bool journal;  // JOURNAL_STREAM names the very file standard error goes to
};

class JournalLogTest : public ::testing::TestWithParam<Destination> {};

// A serve process that answers, fails a request (a table dropped under it) and stops:
// its info and error lines, and its stop line, each in the form the destination needs.
TEST_P(JournalLogTest, EveryLineCarriesTimeAndLevelAndThePriorityOnlyForTheJournal) {
  px::test::TempDir data;
  px::test::TempDir source;
  px::test::TempDir logs;
  write_author_folder(source / "sea", folder_recipe("sea", {"Why is the sea salty?"}));
  ASSERT_EQ(run_tool({"add-package", "--data", data.str(), (source / "sea").string()}).exit_code,
            0);
  const std::filesystem::path log = logs / "stderr";
  write_file(log, "");
  const std::string stream = GetParam().journal ? stream_of(log) : stream_of(data.path());
  ServingTool serving({"serve", "--data", data.str(), "--port", "0"},
                      {log, {"JOURNAL_STREAM=" + stream}});
  ASSERT_NE(serving.port(), 0) << serving.first_line();
  EXPECT_EQ(http_get(serving.port(), "/get_block.php?id=").status, 200);
  SQLite::Database(content_database(data.path()), SQLite::OPEN_READWRITE)
      .exec("DROP TABLE open_question");
  EXPECT_EQ(http_get(serving.port(), "/get_questions.php?count=0").status, 500);
  EXPECT_EQ(serving.stop(SIGTERM), 0);

  const std::vector<std::string> lines = lines_of(read_file(log));
  const std::regex stamped(
      GetParam().journal ? R"(<([0-7])>\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ (info|warning|error): .+)"
                         : R"(()\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ (info|warning|error): .+)");
  const std::map<std::string, std::string> priority = {
      {"info", "6"}, {"warning", "4"}, {"error", "3"}};
  std::map<std::string, int> levels;
  for (const std::string& line : lines) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match, stamped)) << line;
    ++levels[match[2]];
    if (GetParam().journal) {
      EXPECT_EQ(match[1], priority.at(match[2])) << line;
    }
  }
  EXPECT_GE(levels["info"], 2) << "the access lines and the stop line";
  EXPECT_GE(levels["error"], 1) << "the failed request";
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines.back().ends_with(" info: stopping")) << lines.back();
}

INSTANTIATE_TEST_SUITE_P(Destinations, JournalLogTest,
                         ::testing::Values(Destination{"Journal", true},
                                           Destination{"RedirectedFile", false}),
                         [](const auto& destination) {
                           return std::string(destination.param.name);
                         });

// A WARNING the server sends in the middle of a statement reaches the log as one of
// its lines, with time and level, not as libpq's bare line.
TEST(PostgresNoticeTest, WhatTheServerSaysIsALineOfTheLog) {
  PgConnection connection(PostgresCluster::shared().new_database(), 5000, false);
  ::testing::internal::CaptureStderr();
  connection.exec("DO $$ BEGIN RAISE WARNING 'the sea is rising'; END $$");
  const std::string log = ::testing::internal::GetCapturedStderr();
  const std::regex line(
      R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ warning: PostgreSQL says: the sea is rising)");
  const std::vector<std::string> lines = lines_of(log);
  ASSERT_EQ(lines.size(), 1u) << log;
  EXPECT_TRUE(std::regex_match(lines[0], line)) << log;
}

}  // namespace
}  // namespace pondrix::content::test
