// The pondrix-content tool as makers and scripts use it: each subcommand's exit
// status and output, and "serve" announcing its address and stopping on a signal.

#include <gtest/gtest.h>
#include <signal.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "tests/service/author_folder_builder.h"
#include "tests/service/http_exchange.h"
#include "tests/service/tool_process.h"
#include "tests/support/temp_dir.h"

namespace pondrix::content::test {
namespace {

// Each test gets its own pair of temporary folders. SetUp writes one author folder, sea with a
// single question, but publishes nothing: data stays empty until a command writes to it.
class ToolCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write_author_folder(source / "sea", folder_recipe("sea", {"Why is the sea salty?"}));
  }

  // Puts --data right after the subcommand, so {"list"} runs as list --data DIR. args must hold at
  // least the subcommand, since begin() + 1 is invalid on an empty vector.
  ToolRun tool(std::vector<std::string> args) {
    args.insert(args.begin() + 1, {"--data", data.path().string()});
    return run_tool(args);
  }

  px::test::TempDir data;
  px::test::TempDir source;
};

TEST_F(ToolCommandsTest, PublishListHideAndAddQuestions) {
  const ToolRun published = tool({"add-package", (source / "sea").string()});
  EXPECT_EQ(published.exit_code, 0) << published.err;
  EXPECT_EQ(published.out, "published " + (source / "sea").string() + " as package id 3\n");
  EXPECT_EQ(tool({"add-question", "Draw why cats purr"}).exit_code, 0);
  EXPECT_EQ(tool({"add-question", "--status", "Closed", "Why do we yawn?"}).exit_code, 0);
  EXPECT_EQ(tool({"set-active", "sea", "0"}).exit_code, 0);

  const ToolRun listed = tool({"list"});
  EXPECT_EQ(listed.exit_code, 0);
  // The whole output is compared, so column order and the blank line between the tables count. The
  // first package has id 3, and the first question became Active without asking for it.
  EXPECT_EQ(listed.out,
            "id\tname\tactive\tlikes\tdownloads\tquestions\n"
            "3\tsea\t0\t0\t0\t1\n"
            "\nid\tstatus\tquestion\n"
            "1\tActive\tDraw why cats purr\n"
            "2\tClosed\tWhy do we yawn?\n");
}

TEST_F(ToolCommandsTest, RefusalsAndWrongUsageHaveTheirOwnExitStatus) {
  // Two different faults, a PNG under a .jpg name and a list picture of only 1x1, must both come
  // out of one run, so the check may not stop at the first.
  write_file(source / "sea/q1/bg.jpg", png_picture(768, 1024));
  write_file(source / "sea/list.png", png_picture(1, 1));
  const ToolRun refused = tool({"add-package", (source / "sea").string()});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 3) << refused.err;
  EXPECT_NE(refused.err.find("sea/list.png: is 1x1"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("sea/q1/bg.jpg: is a PNG"), std::string::npos) << refused.err;
  // A refused package may not leave even an empty store behind, so the commands below run on a
  // folder where nothing was published.
  EXPECT_TRUE(std::filesystem::is_empty(data.path()));

  // Status 1 means the command was understood but could not be done, status 2 that it was written
  // wrongly. No sea is published here either, yet "yes" gives 2: the malformed flag outranks the
  // unknown name.
  EXPECT_EQ(tool({"set-active", "ocean", "1"}).exit_code, 1);
  EXPECT_EQ(tool({"set-active", "sea", "yes"}).exit_code, 2);
  EXPECT_EQ(tool({"add-question", "--status", "Open!", "Why?"}).exit_code, 2);
  EXPECT_EQ(tool({"add-question", "two\nlines"}).exit_code, 2);
  EXPECT_EQ(tool({"list", "--colour", "red"}).exit_code, 2);
  EXPECT_EQ(tool({"serve", "--downloads-flush-ms", "5000"}).exit_code, 2)
      << "a loss window past a second";
  // These two call run_tool directly, because tool() would supply the --data whose absence the
  // second one tests.
  EXPECT_EQ(run_tool({"publish"}).exit_code, 2);
  EXPECT_EQ(run_tool({"add-package", (source / "sea").string()}).exit_code, 2) << "no --data";
}

TEST(ToolHelpTest, EveryCommandDescribesItself) {
  for (const std::string& command :
       std::vector<std::string>{"add-package", "add-question", "set-active", "list", "serve"}) {
    const ToolRun help = run_tool({command, "--help"});
    EXPECT_EQ(help.exit_code, 0) << command;
    EXPECT_TRUE(help.out.starts_with("Usage: pondrix-content " + command + " ")) << help.out;
  }
  const ToolRun overview = run_tool({"--help"});
  EXPECT_EQ(overview.exit_code, 0);
  EXPECT_NE(overview.out.find("add-package"), std::string::npos);
}

// What a shell user types first: nothing, -h, or --version with something after it.
TEST(ToolHelpTest, TheToolAsCalledBareOrWithShortHelp) {
  const ToolRun bare = run_tool({});
  EXPECT_EQ(bare.exit_code, 2);
  EXPECT_EQ(bare.out, "") << "a usage error goes to standard error";
  EXPECT_TRUE(bare.err.starts_with("Usage: pondrix-content COMMAND")) << bare.err;

  const ToolRun overview = run_tool({"--help"});
  for (const std::vector<std::string>& asked :
       {std::vector<std::string>{"-h"}, std::vector<std::string>{"help"}}) {
    const ToolRun help = run_tool(asked);
    EXPECT_EQ(help.exit_code, 0) << asked[0];
    EXPECT_EQ(help.out, overview.out) << asked[0];
  }
  const ToolRun serve_help = run_tool({"serve", "--help"});
  for (const std::vector<std::string>& asked :
       {std::vector<std::string>{"serve", "-h"}, std::vector<std::string>{"help", "serve"}}) {
    const ToolRun help = run_tool(asked);
    EXPECT_EQ(help.exit_code, 0) << asked[0] << " " << asked[1];
    EXPECT_EQ(help.out, serve_help.out) << asked[0] << " " << asked[1];
  }

  for (const std::vector<std::string>& extra :
       {std::vector<std::string>{"--version", "serve"}, std::vector<std::string>{"--version", "-h"},
        std::vector<std::string>{"--help", "--data"},
        std::vector<std::string>{"help", "publish"}}) {
    // Each pair has the word to reject in second place, so extra[1] is what the message has to
    // name, such as publish for help publish.
    const ToolRun refused = run_tool(extra);
    EXPECT_EQ(refused.exit_code, 2) << extra[0] << " " << extra[1];
    EXPECT_EQ(refused.out, "") << extra[0] << " " << extra[1];
    EXPECT_NE(refused.err.find(extra[1]), std::string::npos) << refused.err;
  }
}

// rfind with position 0 can match only at the very start, so comparing its result with 0 makes a
// prefix test; the schema numbers after the label are left open.
TEST(ToolHelpTest, VersionPrintsTheProjectVersion) {
  const ToolRun version = run_tool({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  // The release, then the store schemas it writes: what an operator checks before an upgrade.
  EXPECT_EQ(
      version.out.rfind(std::string("pondrix-content ") + PONDRIX_VERSION + " (SQLite schema ", 0),
      0u)
      << version.out;
}

TEST_F(ToolCommandsTest, ServeAnnouncesItsAddressAndStopsCleanlyOnSigterm) {
  ASSERT_EQ(tool({"add-package", (source / "sea").string()}).exit_code, 0);
  // Port 0 lets the system choose a free port, so the real number is known only from the announced
  // line.
  ServingTool serving(
      {"serve", "--data", data.path().string(), "--port", "0", "--base-path", "/content"});
  std::smatch match;
  const std::regex announced(R"(listening on http://127\.0\.0\.1:(\d+)/content/)");
  // match keeps iterators into the string that first_line() returns, so that string must outlive
  // the use of match[1] below.
  ASSERT_TRUE(std::regex_match(serving.first_line(), match, announced)) << serving.first_line();
  const auto port = static_cast<uint16_t>(std::stoi(match[1]));

  const HttpReply reply = http_get(port, "/content/get_block.php?id=");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(nlohmann::json::parse(reply.body)[0]["name"], "sea");
  // stop() gives -1 for a process the signal itself killed, so 0 shows that the tool caught
  // SIGTERM and exited by itself.
  EXPECT_EQ(serving.stop(SIGTERM), 0);
}

TEST_F(ToolCommandsTest, ServeStopsCleanlyOnSigint) {
  ServingTool serving({"serve", "--data", data.path().string(), "--port", "0"});
  ASSERT_TRUE(serving.first_line().starts_with("listening on http://127.0.0.1:"));
  EXPECT_EQ(serving.stop(SIGINT), 0);
}

TEST_F(ToolCommandsTest, DemoScriptPublishesEveryFolderAndThreeOpenQuestions) {
  write_author_folder(source / "sky", folder_recipe("sky", {"Why is the sky blue?"}));
  const ToolRun demo = run_program({"/bin/bash", PONDRIX_DEMO_SCRIPT, PONDRIX_CONTENT_TOOL,
                                    data.path().string(), source.path().string()});
  ASSERT_EQ(demo.exit_code, 0) << demo.err;
  const std::string listed = tool({"list"}).out;
  const std::string heading = "\nid\tstatus\tquestion\n";
  // The heading starts with the blank line's newline, so the part before it keeps the last package
  // row's own line end, and the part after it is question rows only.
  const size_t questions_at = listed.find(heading);
  ASSERT_NE(questions_at, std::string::npos);
  EXPECT_EQ(
      listed.substr(0, questions_at),
      "id\tname\tactive\tlikes\tdownloads\tquestions\n3\tsea\t1\t0\t0\t1\n4\tsky\t1\t0\t0\t1\n");
  const std::string questions = listed.substr(questions_at + heading.size());
  EXPECT_EQ(std::count(questions.begin(), questions.end(), '\n'), 3) << questions;
  size_t active = 0;
  // The tabs on both sides match the status column, not the word inside a question. Two of the
  // three rows must be Active.
  for (size_t at = questions.find("\tActive\t"); at != std::string::npos;
       at = questions.find("\tActive\t", at + 1)) {
    ++active;
  }
  EXPECT_EQ(active, 2u) << questions;
}

}  // namespace
}  // namespace pondrix::content::test
