/*
 * Withdraws one published package by name. run_unpublish settles the arguments and the store's
 * location first, opens the store only if it exists, and leaves the change itself to the store's
 * unpublish. This code touches no archive, in keeping with the closing message that they stay.
 */
#include <iostream>

#include "service/authoring/package_publisher.h"
#include "service/commands/command_runner.h"
#include "service/store/store_factory.h"

namespace pondrix::content {
namespace {

constexpr const char* kUsage = R"(Usage: pondrix-content unpublish --data DIR [--store STORE] NAME

Takes a published package out of the catalogue and the counters for good: no device
lists it any more. Its archives stay in DIR/files and are still served to the
devices that installed it, and its name is not published again. A running service
sees the change at its next request.
)";

}  // namespace

int run_unpublish(const Arguments& args) {
  return run_command(args, {"data", "store"}, kUsage, [](const CommandLine& line) {
    if (line.positional.size() != 1) throw UsageError("unpublish takes one NAME");
    const std::string& name = line.positional[0];
    const std::filesystem::path data = line.required("data");
    const StoreLocation location = chosen_store(line, data);
    if (!store_exists(location)) {
      throw std::runtime_error(data.string() + " holds no content database");
    }
    const std::unique_ptr<ContentStore> store = open_store(location);
    // False ends with exit status 1, so a script can tell a wrong name from a completed
    // withdrawal.
    if (!store->unpublish(name)) {
      std::cerr << "pondrix-content: no published package is named \"" << name << "\"\n";
      return 1;
    }
    std::cout << name << " is unpublished; its archives stay for those who installed it\n";
    return 0;
  });
}

}  // namespace pondrix::content
