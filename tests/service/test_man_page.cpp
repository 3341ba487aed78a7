// pondrix-content(1) against the program's own help: a subsection for every command the
// overview lists, and in each the options that command's --help lists, no more and no
// fewer, so that an option cannot be added to one without the other.

#include <gtest/gtest.h>

#include "tests/service/tool_process.h"
#include "tests/support/man_page_entries.h"

namespace pondrix::content::test {
namespace {

px::test::ManPage service_page() {
  return px::test::read_man_page(std::string(PONDRIX_SERVICE_MAN_DIR) + "/pondrix-content.1.in");
}

TEST(ManPageTest, DocumentsEveryCommandWithTheOptionsOfItsHelp) {
  const ToolRun overview = run_tool({"--help"});
  ASSERT_EQ(overview.exit_code, 0);
  const std::set<std::string> commands = px::test::commands_in_help(overview.out);
  ASSERT_TRUE(commands.contains("serve")) << overview.out;

  const px::test::ManPage page = service_page();
  EXPECT_EQ(std::set<std::string>(page.subsections.begin(), page.subsections.end()), commands);
  for (const std::string& command : commands) {
    const ToolRun help = run_tool({command, "--help"});
    ASSERT_EQ(help.exit_code, 0) << command;
    const auto documented = page.entries.find(command);
    ASSERT_NE(documented, page.entries.end()) << command;
    EXPECT_EQ(documented->second, px::test::options_in_help(help.out)) << command;
  }
}

TEST(ManPageTest, HasTheSectionsOfAManualPage) {
  EXPECT_EQ(service_page().sections,
            (std::vector<std::string>{"NAME", "SYNOPSIS", "DESCRIPTION", "COMMANDS", "FILES",
                                      "ENVIRONMENT", "EXIT STATUS", "SEE ALSO"}));
}

}  // namespace
}  // namespace pondrix::content::test
