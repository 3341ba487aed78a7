/*
 * Publishes one author's folder from the command line by handing it to add_package and turning the
 * outcome into output and an exit status. Success prints the new id on standard output and gives
 * 0; a refusal prints its problems on standard error and gives 1.
 */
#include <iostream>

#include "service/authoring/package_publisher.h"
#include "service/commands/command_runner.h"

namespace pondrix::content {
namespace {

constexpr const char* kUsage =
    R"(Usage: pondrix-content add-package --data DIR [--store STORE] SOURCE

Publishes the author's folder SOURCE into the data folder DIR: checks every name,
caption and picture, writes the index CSV and the archives under DIR/files/<name>/
and adds the catalogue row to the store (DIR/content.sqlite unless --store names
another). A folder with problems is refused with one message per
problem, and DIR is left as it was. The folder format is described in AUTHORING.md.
)";

}  // namespace

int run_add_package(const Arguments& args) {
  return run_command(args, {"data", "store"}, kUsage, [](const CommandLine& line) {
    if (line.positional.size() != 1) throw UsageError("add-package takes one SOURCE folder");
    const std::filesystem::path data = line.required("data");
    // An error thrown in here does not become a problem line; it leaves the lambda and is left to
    // run_command.
    const PublishOutcome outcome = add_package(data, line.positional[0], chosen_store(line, data));
    if (!outcome.ok()) {
      // One problem to a line, then a summary with the count, such as "(1 problem)" or "(3
      // problems)".
      for (const std::string& problem : outcome.problems) std::cerr << problem << "\n";
      std::cerr << "pondrix-content: " << line.positional[0] << " was not published ("
                << outcome.problems.size() << " problem"
                << (outcome.problems.size() == 1 ? "" : "s") << ")\n";
      return 1;
    }
    std::cout << "published " << line.positional[0] << " as package id " << outcome.id << "\n";
    return 0;
  });
}

}  // namespace pondrix::content
