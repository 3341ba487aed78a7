// pondrix(1) against `pondrix --help`: the page documents every option the program
// lists, and no other, so that neither can change without the other.

#include <gtest/gtest.h>

#include "tests/app/pondrix_process.h"
#include "tests/support/man_page_entries.h"

namespace pondrix::test {
namespace {

TEST(ManPage, DocumentsEveryOptionOfTheHelpAndNoOther) {
  PondrixProcess pondrix;
  const ProcessResult help = pondrix.run_args({"--help"});
  ASSERT_EQ(help.exit_code, 0) << help.err;
  const std::set<std::string> listed = px::test::options_in_help(help.out);
  ASSERT_TRUE(listed.contains("--service-url")) << help.out;

  const px::test::ManPage page =
      px::test::read_man_page(std::string(PONDRIX_SOURCE_DIR) + "/desktop/man/pondrix.1.in");
  EXPECT_EQ(page.entries.at(""), listed);
  EXPECT_EQ(page.sections,
            (std::vector<std::string>{"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "FILES",
                                      "ENVIRONMENT", "EXIT STATUS", "SEE ALSO"}));
}

}  // namespace
}  // namespace pondrix::test
