// pondrix-content check, as an author runs it before publishing: every problem of the
// folder at once, exit 1, and nothing written anywhere; a folder without problems
// exits 0 and says what would be published.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "tests/service/author_folder_builder.h"
#include "tests/service/tool_process.h"
#include "tests/support/temp_dir.h"

namespace pondrix::content::test {
namespace {

namespace fs = std::filesystem;

// Every file below a folder with its size and time: what a run may not change.
std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> listing(const fs::path& root) {
  std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    files[entry.path().string()] = {entry.is_regular_file() ? entry.file_size() : 0,
                                    entry.last_write_time()};
  }
  return files;
}

class CheckCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write_author_folder(source / "sea", folder_recipe("sea", {"Why is the sea salty?", "Wet?"}));
  }

  // Run from a working folder of its own, which must stay empty: no store is made.
  ToolRun check(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"/usr/bin/env", "-C", work.path().string(),
                                     PONDRIX_CONTENT_TOOL, "check"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv);
  }

  px::test::TempDir source;
  px::test::TempDir work;
};

TEST_F(CheckCommandTest, EveryProblemIsToldAtOnceAndNothingIsWritten) {
  write_file(source / "sea/list.png", png_picture(10, 10));
  write_file(source / "sea/q1/question.txt", "Why|how?\n");
  write_file(source / "sea/q2/truth.jpg", png_picture(768, 5000));
  write_file(source / "sea/q2/notes.txt", "to do");
  const auto before = listing(source.path());
  const ToolRun run = check({(source / "sea").string()});
  EXPECT_EQ(run.exit_code, 1);
  for (const char* problem : {"sea/list.png: is 10x10", "sea/q1/question.txt: ", "'|'",
                              "sea/q2/truth.jpg: is a PNG", "sea/q2/notes.txt: is not part"}) {
    EXPECT_NE(run.err.find(problem), std::string::npos) << problem << "\n" << run.err;
  }
  EXPECT_NE(run.err.find("is not ready to publish (4 problems)"), std::string::npos) << run.err;
  EXPECT_EQ(listing(source.path()), before);
  EXPECT_TRUE(fs::is_empty(work.path()));
}

TEST_F(CheckCommandTest, AFolderWithoutProblemsSaysWhatWouldBePublished) {
  const ToolRun run = check({(source / "sea").string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, (source / "sea").string() +
                         ": ready to publish as \"sea\" (2 questions, 0 narrated pages)\n");
  EXPECT_TRUE(fs::is_empty(work.path()));
  EXPECT_EQ(check({"--data", work.path().string(), (source / "sea").string()}).exit_code, 2)
      << "check takes no data folder";
  EXPECT_EQ(check({}).exit_code, 2);
}

}  // namespace
}  // namespace pondrix::content::test
