/*
 * Carries the steps the subcommands have in common, so that each supplies only its usage text, its
 * options and a body. run_command parses, answers a request for help and turns exceptions into
 * exit statuses; run_publication is built on it and adds the choice of store and the report of the
 * outcome. Bodies therefore report failure by throwing or by returning a status.
 */
#include "service/commands/command_runner.h"

#include <iostream>

#include "service/authoring/package_publisher.h"

namespace pondrix::content {

StoreLocation chosen_store(const CommandLine& line, const std::filesystem::path& data_dir) {
  try {
    const std::optional<std::string> store = line.option("store");
    // An empty --store= is still passed to the parser; only an absent option selects the data
    // folder's own file.
    if (store) return parse_store_location(*store);
    return {StoreKind::kSqlite, content_database(data_dir).string()};
  } catch (const std::invalid_argument& e) {
    throw UsageError(e.what());
  }
}

void report_problems(const std::vector<std::string>& problems, const std::string& outcome) {
  for (const std::string& problem : problems) std::cerr << problem << "\n";
  std::cerr << "pondrix-content: " << outcome << " (" << problems.size() << " problem"
            << (problems.size() == 1 ? "" : "s") << ")\n";
}

int run_command(const Arguments& args, const std::set<std::string>& value_options,
                const std::string& usage, const std::function<int(const CommandLine&)>& body) {
  try {
    const CommandLine line = parse_command_line(args, value_options);
    // Help is answered before the body runs, so required options may be missing. An unknown option
    // still wins, as parsing throws first.
    if (line.help) {
      std::cout << usage;
      return 0;
    }
    return body(line);
  } catch (const UsageError& e) {
    // UsageError is itself a std::exception, so this handler must stand before the general one, or
    // usage errors would exit with 1 and without the usage text.
    std::cerr << "pondrix-content: " << e.what() << "\n\n" << usage;
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "pondrix-content: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace pondrix::content

namespace pondrix::content {

int run_publication(const Arguments& args, const std::string& usage, const std::string& command,
                    Publication publish,
                    const std::function<std::string(const PublishOutcome&)>& published) {
  // Capturing by reference is sound because run_command calls the body before it returns.
  return run_command(args, {"data", "store"}, usage, [&](const CommandLine& line) {
    if (line.positional.size() != 1) throw UsageError(command + " takes one SOURCE folder");
    const std::filesystem::path data = line.required("data");
    const std::string& source = line.positional[0];
    const PublishOutcome outcome = publish(data, source, chosen_store(line, data));
    // Problems with the author's folder come back in the outcome and are listed together; other
    // failures arrive as exceptions and are reported by run_command.
    if (!outcome.ok()) {
      report_problems(outcome.problems, source + " was not published");
      return 1;
    }
    std::cout << "published " << source << " as " << published(outcome) << "\n";
    return 0;
  });
}

}  // namespace pondrix::content
