/*
 * Prints the packages and then the open questions as two tab-separated tables on standard output.
 * The body that run_list hands to run_command checks the arguments, works out the store's location
 * and opens it only if it exists, then passes it to both printers. Usage errors are thrown before
 * the store is looked for, so they end with exit status 2.
 */
#include <iostream>

#include "service/authoring/package_publisher.h"
#include "service/commands/command_runner.h"
#include "service/store/store_factory.h"

namespace pondrix::content {
namespace {

constexpr const char* kUsage = R"(Usage: pondrix-content list --data DIR [--store STORE]

Prints the packages and the open questions, one per line, tab-separated. An
unpublished package's active column reads "unpublished".
)";

void print_packages(ContentStore& store) {
  std::cout << "id\tname\tactive\tlikes\tdownloads\tquestions\n";
  for (const PackageRecord& p : store.all_packages()) {
    // The unpublished mark wins over the active flag: a record with both set prints unpublished,
    // not 1.
    std::cout << p.id << '\t' << p.name << '\t'
              << (p.unpublished ? "unpublished"
                  : p.active    ? "1"
                                : "0")
              << '\t' << p.likes << '\t' << p.downloads << '\t' << p.questions << '\n';
  }
}

void print_open_questions(ContentStore& store) {
  // The leading newline leaves a blank line between the two tables.
  std::cout << "\nid\tstatus\tquestion\n";
  for (const OpenQuestion& q : store.open_questions()) {
    std::cout << q.id << '\t' << q.status << '\t' << q.question << '\n';
  }
}

}  // namespace

int run_list(const Arguments& args) {
  return run_command(args, {"data", "store"}, kUsage, [](const CommandLine& line) {
    if (!line.positional.empty()) throw UsageError("list takes no arguments");
    const std::filesystem::path data = line.required("data");
    const StoreLocation location = chosen_store(line, data);
    if (!store_exists(location)) {
      throw std::runtime_error(data.string() + " holds no content database");
    }
    const std::unique_ptr<ContentStore> store = open_store(location);
    print_packages(*store);
    print_open_questions(*store);
    return 0;
  });
}

}  // namespace pondrix::content
