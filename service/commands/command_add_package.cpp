/*
 * Runs the add-package subcommand by handing its usage text, its name and the publishing function
 * to run_publication, which parses the arguments, publishes and reports.
 */
#include <string>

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
A package of that name published before (even one unpublished since) gets a new
version with update-package instead.
)";

}  // namespace

int run_add_package(const Arguments& args) {
  // The lambda is called only after a publication without problems, so the id it prints is that of
  // a catalogue row; it completes the line "published SOURCE as".
  return run_publication(
      args, kUsage, "add-package", &add_package,
      [](const PublishOutcome& outcome) { return "package id " + std::to_string(outcome.id); });
}

}  // namespace pondrix::content
