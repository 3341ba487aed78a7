// pondrix-content: the content service and its authoring tool in one binary.

#include <iostream>
#include <map>
#include <string>

#include "service/commands/commands.h"
#include "service/store/postgres_schema.h"
#include "service/store/store_schema.h"

namespace {

// Written by hand apart from the table in commands(), so a new command needs a line here as well.
// The raw string ends at the first closing parenthesis followed directly by a double quote, so the
// text must not contain that pair.
constexpr const char* kUsage = R"(Usage: pondrix-content COMMAND [options]

Commands:
  add-package --data DIR SOURCE          publish an author's folder
  update-package --data DIR SOURCE       publish a new version of a published package
  check SOURCE                           report every problem of an author's folder
  preview SOURCE [--port N]              read an author's folder in the browser app
  add-question --data DIR [--status S] TEXT
                                         add an open question of the contest
  set-active --data DIR NAME 0|1         list or hide a package
  unpublish --data DIR NAME              list a package nowhere, keep its archives
  list --data DIR                        print packages and open questions
  serve --data DIR [--bind A] [--port N] [--base-path P]
                                         serve the data folder over HTTP
  migrate --from STORE --to STORE        copy a content store into an empty one

Every command that takes --data also takes --store STORE: sqlite:PATH (by default
DIR/content.sqlite) or a postgresql:// URI for the catalogue and its counters.

"pondrix-content COMMAND --help" (or "help COMMAND") describes one command; --version
prints the release.
)";

using Command = int (*)(const pondrix::content::Arguments&);

// Built on the first call and the same object afterwards, so an iterator from one call's find may
// be compared with another call's end.
const std::map<std::string, Command>& commands() {
  using namespace pondrix::content;
  // An entry here makes a command reachable both by its name and through "help NAME".
  static const std::map<std::string, Command> table = {{"add-package", run_add_package},
                                                       {"update-package", run_update_package},
                                                       {"check", run_check},
                                                       {"preview", run_preview},
                                                       {"add-question", run_add_question},
                                                       {"set-active", run_set_active},
                                                       {"unpublish", run_unpublish},
                                                       {"list", run_list},
                                                       {"serve", run_serve},
                                                       {"migrate", run_migrate}};
  return table;
}

// An empty problem prints the usage alone. It goes to stderr, so that output piped from a command
// is not mixed with it, and the 2 becomes the exit status.
int usage_error(const std::string& problem) {
  if (!problem.empty()) std::cerr << "pondrix-content: " << problem << "\n\n";
  std::cerr << kUsage;
  return 2;
}

int print_version() {
  std::cout << "pondrix-content " << PONDRIX_VERSION << " (SQLite schema "
            << pondrix::content::sqlite_schema_version() << ", PostgreSQL schema "
            << pondrix::content::postgres_schema_version() << ")\n";
  return 0;
}

}  // namespace

// The first argument decides everything: options such as --data belong after the command, so
// "--data DIR list" is refused as an unknown command "--data".
int main(int argc, char** argv) {
  const pondrix::content::Arguments args(argv + 1, argv + argc);
  // Comes before args[0] is read, which an empty list does not have.
  if (args.empty()) return usage_error("");
  const std::string& first = args[0];
  if (first == "--help" || first == "-h" || first == "help") {
    // Usage that was asked for goes to stdout with status 0, unlike the same text after a mistake.
    if (args.size() == 1) {
      std::cout << kUsage;
      return 0;
    }
    // "help COMMAND" is that command's --help.
    const auto command = commands().find(args[1]);
    // Only the word "help" takes a command, and just one: "help check" passes, while "--help
    // check", "help check x" and "help nosuch" are usage errors.
    if (first != "help" || args.size() > 2 || command == commands().end())
      return usage_error(first + " takes no argument \"" + args[1] + "\"");
    // The command gets --help as its only argument, just as if the user had typed "check --help",
    // so its description is kept in one place.
    return command->second({"--help"});
  }
  if (first == "--version") {
    if (args.size() > 1) return usage_error("--version takes no argument \"" + args[1] + "\"");
    return print_version();
  }
  const auto command = commands().find(first);
  if (command == commands().end()) return usage_error("unknown command \"" + first + "\"");
  // The command's own name is dropped: "list --data d" hands run_list the two arguments "--data"
  // and "d". What it returns is the exit status of the process.
  return command->second(pondrix::content::Arguments(args.begin() + 1, args.end()));
}
