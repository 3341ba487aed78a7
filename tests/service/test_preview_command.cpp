// pondrix-content preview, as an author runs it: the folder published into a data
// folder of the preview's own, served with the browser app on the address it prints,
// and everything removed again when the author presses Ctrl-C (SIGINT).

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>

#include "tests/service/author_folder_builder.h"
#include "tests/service/http_exchange.h"
#include "tests/service/tool_process.h"
#include "tests/support/temp_dir.h"

namespace pondrix::content::test {
namespace {

namespace fs = std::filesystem;

class PreviewCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write_author_folder(source / "moon", folder_recipe("moon", {"Why is the moon round?"}));
    write_file(app / "index.html", "<!doctype html><title>Pondrix</title>");
  }

  // The preview, its temporary folder in `temp`, which is to be empty once it ends.
  std::unique_ptr<ServingTool> preview(std::vector<std::string> args) {
    const char* earlier = ::getenv("TMPDIR");
    const std::string kept = earlier ? earlier : "";
    ::setenv("TMPDIR", temp.path().c_str(), 1);
    args.insert(args.begin(), "preview");
    auto tool = std::make_unique<ServingTool>(args);
    if (earlier) {
      ::setenv("TMPDIR", kept.c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
    return tool;
  }

  static uint16_t port_of(const std::string& line) {
    std::smatch match;
    static const std::regex announced(R"(preview of "moon" at http://127\.0\.0\.1:(\d+)/app/)");
    return std::regex_match(line, match, announced) ? static_cast<uint16_t>(std::stoi(match[1]))
                                                    : 0;
  }

  px::test::TempDir source;
  px::test::TempDir app;
  px::test::TempDir temp;
};

TEST_F(PreviewCommandTest, ServesTheFolderWithTheAppAndRemovesItAtCtrlC) {
  const auto tool = preview({(source / "moon").string(), "--app", app.path().string()});
  const uint16_t port = port_of(tool->first_line());
  ASSERT_NE(port, 0) << tool->first_line();
  EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), {}), 1) << "its data folder";

  const HttpReply page = http_get(port, "/app/");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.body, read_file(app / "index.html"));
  const nlohmann::json catalogue =
      nlohmann::json::parse(http_get(port, "/get_block.php?id=2").body);
  ASSERT_EQ(catalogue.size(), 1u);
  EXPECT_EQ(catalogue[0]["name"], "moon");
  EXPECT_EQ(http_get(port, "/moon/moon_index.zip").status, 200);
  EXPECT_EQ(http_get(port, "/moon/moon_pdx1.zip").status, 200);

  EXPECT_EQ(tool->stop(SIGINT), 0);
  EXPECT_TRUE(fs::is_empty(temp.path())) << "the preview's data folder is removed";
  EXPECT_TRUE(fs::exists(source / "moon/package.json")) << "the author's folder stays";
}

// A folder with problems is not served: they are all told, and nothing is left behind.
TEST_F(PreviewCommandTest, AFolderWithProblemsIsNotServed) {
  write_file(source / "moon/q1/question.txt", "Why|how?\n");
  write_file(source / "moon/list.png", png_picture(3, 3));
  const ToolRun refused =
      run_program({"/usr/bin/env", "TMPDIR=" + temp.path().string(), PONDRIX_CONTENT_TOOL,
                   "preview", (source / "moon").string(), "--app", app.path().string()});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.err.find("moon/q1/question.txt"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("moon/list.png"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("cannot be previewed (2 problems)"), std::string::npos) << refused.err;
  EXPECT_TRUE(fs::is_empty(temp.path()));

  fs::remove(app / "index.html");
  const ToolRun no_app =
      run_tool({"preview", (source / "moon").string(), "--app", app.path().string()});
  EXPECT_EQ(no_app.exit_code, 2);
  EXPECT_NE(no_app.err.find("no index.html"), std::string::npos) << no_app.err;
}

}  // namespace
}  // namespace pondrix::content::test
