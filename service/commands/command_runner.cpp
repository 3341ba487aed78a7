/*
 * Runs a subcommand's body between parsing and error reporting, so that exceptions become exit
 * statuses in one place. chosen_store turns a malformed store location into a UsageError to get
 * the same handling.
 */
#include "service/commands/command_runner.h"

#include <iostream>

#include "service/authoring/package_publisher.h"

namespace pondrix::content {

StoreLocation chosen_store(const CommandLine& line, const std::filesystem::path& data_dir) {
  try {
    const std::optional<std::string> store = line.option("store");
    if (store) return parse_store_location(*store);
    return {StoreKind::kSqlite, content_database(data_dir).string()};
  } catch (const std::invalid_argument& e) {
    throw UsageError(e.what());
  }
}

int run_command(const Arguments& args, const std::set<std::string>& value_options,
                const std::string& usage, const std::function<int(const CommandLine&)>& body) {
  try {
    const CommandLine line = parse_command_line(args, value_options);
    // An unknown option beside --help has already thrown by now; a missing required one goes
    // unnoticed, as body is not called.
    if (line.help) {
      std::cout << usage;
      return 0;
    }
    return body(line);
  } catch (const UsageError& e) {
    // UsageError has to be caught before std::exception, its base, or it would end with 1 and no
    // usage text.
    std::cerr << "pondrix-content: " << e.what() << "\n\n" << usage;
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "pondrix-content: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace pondrix::content
