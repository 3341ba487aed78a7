// pondrix-content: the content service and its authoring tool in one binary.

#include <iostream>
#include <map>
#include <string>

#include "service/commands/commands.h"
#include "service/store/postgres_schema.h"
#include "service/store/store_schema.h"

namespace {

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

"pondrix-content COMMAND --help" describes one command; --version prints the release.
)";

}  // namespace

int main(int argc, char** argv) {
  using namespace pondrix::content;
  const std::map<std::string, int (*)(const Arguments&)> commands = {
      {"add-package", run_add_package},
      {"update-package", run_update_package},
      {"check", run_check},
      {"preview", run_preview},
      {"add-question", run_add_question},
      {"set-active", run_set_active},
      {"unpublish", run_unpublish},
      {"list", run_list},
      {"serve", run_serve},
      {"migrate", run_migrate}};
  if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "help") {
    std::cout << kUsage;
    return argc < 2 ? 2 : 0;
  }
  if (std::string(argv[1]) == "--version") {
    std::cout << "pondrix-content " << PONDRIX_VERSION << " (SQLite schema "
              << sqlite_schema_version() << ", PostgreSQL schema " << postgres_schema_version()
              << ")\n";
    return 0;
  }
  const auto command = commands.find(argv[1]);
  if (command == commands.end()) {
    std::cerr << "pondrix-content: unknown command \"" << argv[1] << "\"\n\n" << kUsage;
    return 2;
  }
  return command->second(Arguments(argv + 2, argv + argc));
}
