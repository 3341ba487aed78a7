/*
 * Connects the update-package subcommand to run_publication, which gets the arguments, the usage
 * text, the command's name, the function update_package and a lambda that words the outcome. The
 * exit status is whatever run_publication returns.
 */
#include <string>

#include "service/authoring/package_publisher.h"
#include "service/commands/command_runner.h"

namespace pondrix::content {
namespace {

constexpr const char* kUsage =
    R"(Usage: pondrix-content update-package --data DIR [--store STORE] SOURCE

Publishes the author's folder SOURCE as a new version of the published package of the
same name: checks it as add-package does, builds its archives, then puts them and the
new catalogue row (picture, questions) in place of the published version's in one
step. The package keeps its id, its likes and downloads and whether it is listed; an
unpublished package is listed again. Devices offer the new version after their next
catalogue refresh; until a reader downloads it, the version they installed stays
readable. A folder with problems is refused, and the published version stays as it is.
)";

}  // namespace

int run_update_package(const Arguments& args) {
  return run_publication(args, kUsage, "update-package", &update_package,
                         [](const PublishOutcome& outcome) {
                           // Built from the numbers in the outcome, not from the arguments:
                           // version 3 and id 12 give "version 3 of package id 12". It is a
                           // fragment with no newline or full stop.
                           return "version " + std::to_string(outcome.version) + " of package id " +
                                  std::to_string(outcome.id);
                         });
}

}  // namespace pondrix::content
