#pragma once
// The options and arguments of one subcommand: "--key value", "--key=value", flags,
// and positional arguments; "--" ends the options, and "--help" or "-h" before it asks
// for the command's help.

#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace pondrix::content {

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct CommandLine {
  std::map<std::string, std::string> options;  // by name without the dashes
  std::vector<std::string> positional;
  bool help = false;

  std::optional<std::string> option(const std::string& name) const;
  std::string required(const std::string& name) const;  // throws UsageError
  // A whole number within [min, max]; fallback when the option is absent.
  long number(const std::string& name, long fallback, long min, long max) const;
};

// value_options: the names that take a value. Throws UsageError for anything else.
CommandLine parse_command_line(const std::vector<std::string>& args,
                               const std::set<std::string>& value_options);

}  // namespace pondrix::content
