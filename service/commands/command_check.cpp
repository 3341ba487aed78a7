/*
 * Runs the check subcommand: it reads one author's folder, prints what the check found and turns
 * the result into an exit status. Nothing is published; the checked package serves only for the
 * name and the counts in the closing line.
 */
#include <iostream>

#include "service/authoring/author_folder.h"
#include "service/commands/command_runner.h"

namespace pondrix::content {
namespace {

constexpr const char* kUsage = R"(Usage: pondrix-content check SOURCE

Checks the author's folder SOURCE as add-package and update-package do (names,
captions, pictures, page texts), and touches no data folder and no store. Every
problem is printed, one line each naming its file, and the exit status is 1; a folder
without problems exits 0. The boxes found for page-text lines given without one are
printed too ("found at X Y W H"): copy them into the page text to keep them as they are.
)";

size_t narrated_pages(const AuthorPackage& package) {
  size_t pages = 0;
  // Adds up the page texts over the questions, so a question without narration adds nothing.
  for (const QuestionFolder& q : package.questions) pages += q.page_texts.size();
  return pages;
}

}  // namespace

int run_check(const Arguments& args) {
  return run_command(args, {}, kUsage, [](const CommandLine& line) {
    if (line.positional.size() != 1) throw UsageError("check takes one SOURCE folder");
    const std::string& source = line.positional[0];
    const AuthorFolderCheck check = check_author_folder(source);
    // Printed before the verdict, so an author gets the boxes even when the folder has problems.
    // They go to standard output and the problems to standard error, so the two can be redirected
    // apart.
    for (const std::string& found : check.found) std::cout << found << "\n";
    if (!check.ok()) {
      report_problems(check.problems, source + " is not ready to publish");
      return 1;
    }
    std::cout << source << ": ready to publish as \"" << check.package.name << "\" ("
              << check.package.questions.size() << " question"
              << (check.package.questions.size() == 1 ? "" : "s") << ", "
              << narrated_pages(check.package) << " narrated page"
              << (narrated_pages(check.package) == 1 ? "" : "s") << ")\n";
    return 0;
  });
}

}  // namespace pondrix::content
