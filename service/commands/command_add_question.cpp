/*
 * Adds one open question to the store and prints what the store returns for it. Text and status
 * are checked before the data folder is created or the store opened, so a refused question leaves
 * no new folder behind.
 */
#include <iostream>

#include "service/authoring/open_question_rules.h"
#include "service/authoring/package_publisher.h"
#include "service/commands/command_runner.h"
#include "service/store/store_factory.h"

namespace pondrix::content {
namespace {

constexpr const char* kUsage =
    R"(Usage: pondrix-content add-question --data DIR [--store STORE] [--status S] TEXT

Adds an open question of the children's contest. The app lists the questions whose
status is "Active" (the default); any other status keeps a question unlisted.
)";

}  // namespace

int run_add_question(const Arguments& args) {
  return run_command(args, {"data", "store", "status"}, kUsage, [](const CommandLine& line) {
    if (line.positional.size() != 1) throw UsageError("add-question takes one TEXT");
    const std::string& text = line.positional[0];
    // Without --status the question is listed, as "Active" is the status the app looks for.
    const std::string status = line.option("status").value_or("Active");
    if (auto why = open_question_problem(text)) throw UsageError(*why);
    if (auto why = status_problem(status)) throw UsageError(*why);
    const std::filesystem::path data = line.required("data");
    // Lets the first question be added to a data folder that does not exist yet; an existing
    // folder is no error.
    std::filesystem::create_directories(data);
    const std::unique_ptr<ContentStore> store = open_store(chosen_store(line, data));
    std::cout << "added open question " << store->add_open_question(text, status) << "\n";
    return 0;
  });
}

}  // namespace pondrix::content
