#pragma once
// What every subcommand shares: --help, usage errors (exit 2) and failures (exit 1)
// reported on standard error.

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "service/authoring/package_publisher.h"
#include "service/commands/command_line.h"
#include "service/commands/commands.h"
#include "service/store/store_location.h"

namespace pondrix::content {

// The store --store names, or the data folder's own SQLite file; a malformed value is a
// usage error.
StoreLocation chosen_store(const CommandLine& line, const std::filesystem::path& data_dir);

// One line per problem on standard error, then "pondrix-content: <outcome> (N problems)".
void report_problems(const std::vector<std::string>& problems, const std::string& outcome);

using Publication = PublishOutcome (*)(const std::filesystem::path& data_dir,
                                       const std::filesystem::path& source,
                                       const std::optional<StoreLocation>& store_location);

// A command that publishes the one SOURCE folder it is given into --data (and --store):
// its problems are reported, or `published` says on standard output what went in.
int run_publication(const Arguments& args, const std::string& usage, const std::string& command,
                    Publication publish,
                    const std::function<std::string(const PublishOutcome&)>& published);

int run_command(const Arguments& args, const std::set<std::string>& value_options,
                const std::string& usage, const std::function<int(const CommandLine&)>& body);

}  // namespace pondrix::content
