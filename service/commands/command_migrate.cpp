/*
 * Runs the migrate subcommand: it reads the source store into one snapshot in memory, imports that
 * into the target and prints the figures of both sides as a tab-separated table. Both locations
 * are parsed before either store is opened, so a mistake on the command line leaves both
 * untouched.
 */
#include <iostream>

#include "service/commands/command_runner.h"
#include "service/store/store_factory.h"
#include "service/store/store_snapshot.h"

namespace pondrix::content {
namespace {

constexpr const char* kUsage = R"(Usage: pondrix-content migrate --from STORE --to STORE

Copies a whole content store into another: the packages with their likes and
downloads, the open questions and the push registrations, ids kept, in one
transaction into a store that holds nothing yet (its tables are created if need be):
a store that holds any package, open question or push registration is refused
before anything is written. STORE is sqlite:PATH or a postgresql:// URI, as for
serve. The copy's figures are read back before it commits and printed beside the
source's; a copy whose figures differ is rolled back (exit status 1), so a copy
that is there is whole.

The source is read in one transaction, so a service may go on serving it; what it
counts after that moment is not copied. For an exact copy stop the service first,
then serve the same data folder with --store set to the new store (the archives stay
in DIR/files).
)";

StoreLocation location_option(const CommandLine& line, const std::string& name) {
  try {
    // A malformed location arrives as std::invalid_argument and becomes a usage error; the
    // UsageError for a missing option is no invalid_argument and passes through unchanged.
    return parse_store_location(line.required(name));
  } catch (const std::invalid_argument& e) {
    throw UsageError(e.what());
  }
}

void print_figures(const char* side, const StoreLocation& location,
                   const SnapshotFigures& figures) {
  // The order of the columns must match the heading printed in run_migrate, whose leading tab
  // leaves room for the side's name.
  std::cout << side << '\t' << figures.packages << '\t' << figures.likes << '\t'
            << figures.downloads << '\t' << figures.open_questions << '\t' << figures.registrations
            << '\t' << location.describe() << '\n';
}

}  // namespace

int run_migrate(const Arguments& args) {
  return run_command(args, {"from", "to"}, kUsage, [](const CommandLine& line) {
    if (!line.positional.empty()) throw UsageError("migrate takes no arguments");
    const StoreLocation from = location_option(line, "from");
    const StoreLocation to = location_option(line, "to");
    if (!store_exists(from)) throw std::runtime_error(from.describe() + " does not exist");
    // The store object lives only to the end of this statement, so the source is released before
    // the target is opened.
    const StoreSnapshot copied = open_store(from)->snapshot();
    // An import that fails throws here, so no table and no "migrated" line is printed.
    const SnapshotFigures found = open_store(to)->import_snapshot(copied);
    std::cout << "\tpackages\tlikes\tdownloads\tquestions\tregistrations\tstore\n";
    print_figures("copied", from, figures_of(copied));
    print_figures("found", to, found);
    std::cout << "migrated " << from.describe() << " to " << to.describe() << "\n";
    return 0;
  });
}

}  // namespace pondrix::content
