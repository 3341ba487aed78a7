/*
 * Sets by name whether a published package is listed. run_set_active checks both arguments and the
 * options before it looks for the store, so wrong usage ends with exit status 2 and changes
 * nothing. A missing database, or a name for which the store's set_active returns false, ends with
 * 1.
 */
#include <iostream>

#include "service/authoring/package_publisher.h"
#include "service/commands/command_runner.h"
#include "service/store/store_factory.h"

namespace pondrix::content {
namespace {

constexpr const char* kUsage =
    R"(Usage: pondrix-content set-active --data DIR [--store STORE] NAME 0|1

Lists (1) or hides (0) a published package on the app's packages screen. A device
that has already listed a package keeps it.
)";

}  // namespace

int run_set_active(const Arguments& args) {
  return run_command(args, {"data", "store"}, kUsage, [](const CommandLine& line) {
    if (line.positional.size() != 2) throw UsageError("set-active takes NAME and 0 or 1");
    const std::string& name = line.positional[0];
    const std::string& flag = line.positional[1];
    // Only the exact texts 0 and 1 pass, so 01 or true is refused and the comparisons with 1 below
    // can take anything else as 0.
    if (flag != "0" && flag != "1") throw UsageError("the active flag is 0 or 1");
    const std::filesystem::path data = line.required("data");
    const StoreLocation location = chosen_store(line, data);
    if (!store_exists(location)) {
      throw std::runtime_error(data.string() + " holds no content database");
    }
    const std::unique_ptr<ContentStore> store = open_store(location);
    if (!store->set_active(name, flag == "1")) {
      std::cerr << "pondrix-content: no published package is named \"" << name << "\"\n";
      return 1;
    }
    std::cout << name << (flag == "1" ? " is listed\n" : " is hidden\n");
    return 0;
  });
}

}  // namespace pondrix::content
