#pragma once
// What every subcommand shares: --help, usage errors (exit 2) and failures (exit 1)
// reported on standard error.

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "service/commands/command_line.h"
#include "service/commands/commands.h"
#include "service/store/store_location.h"

namespace pondrix::content {

// The store --store names, or the data folder's own SQLite file; a malformed value is a
// usage error.
StoreLocation chosen_store(const CommandLine& line, const std::filesystem::path& data_dir);

int run_command(const Arguments& args, const std::set<std::string>& value_options,
                const std::string& usage, const std::function<int(const CommandLine&)>& body);

}  // namespace pondrix::content
