#pragma once
// What every subcommand shares: --help, usage errors (exit 2) and failures (exit 1)
// reported on standard error.

#include <functional>
#include <set>
#include <string>

#include "service/commands/command_line.h"
#include "service/commands/commands.h"

namespace pondrix::content {

int run_command(const Arguments& args, const std::set<std::string>& value_options,
                const std::string& usage, const std::function<int(const CommandLine&)>& body);

}  // namespace pondrix::content
