/*
 * Splits a subcommand's arguments into named values and positional arguments, and reads the values
 * back with their checks. Parsing knows only which names exist; whether an option is required or
 * within range is settled when the command asks for it. Both stages report through UsageError.
 */
#include "service/commands/command_line.h"

#include <charconv>

namespace pondrix::content {

std::optional<std::string> CommandLine::option(const std::string& name) const {
  const auto it = options.find(name);
  if (it == options.end()) return std::nullopt;
  return it->second;
}

std::string CommandLine::required(const std::string& name) const {
  const std::optional<std::string> value = option(name);
  // An empty value, as in --data=, counts as missing.
  if (!value || value->empty()) throw UsageError("--" + name + " is required");
  return *value;
}

long CommandLine::number(const std::string& name, long fallback, long min, long max) const {
  const std::optional<std::string> text = option(name);
  if (!text) return fallback;
  long value = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  // The number must fill the whole text: "80x" stops early and is refused, as are an empty value
  // and one too large for a long.
  if (error != std::errc() || end != text->data() + text->size() || value < min || value > max) {
    throw UsageError("--" + name + " takes a whole number from " + std::to_string(min) + " to " +
                     std::to_string(max));
  }
  return value;
}

CommandLine parse_command_line(const std::vector<std::string>& args,
                               const std::set<std::string>& value_options) {
  CommandLine line;
  bool options_ended = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!options_ended && (arg == "--help" || arg == "-h")) {
      line.help = true;
      continue;
    }
    if (options_ended || !arg.starts_with("--")) {
      line.positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    std::string name = arg.substr(2);
    std::optional<std::string> value;
    // Only the first equals sign splits: --store=a=b gives the name store and the value a=b.
    if (const size_t equals = name.find('='); equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.resize(equals);
    }
    if (!value_options.contains(name)) throw UsageError("unknown option --" + name);
    if (!value) {
      if (i + 1 >= args.size()) throw UsageError("--" + name + " needs a value");
      // The next argument is taken whatever it looks like, even --help.
      value = args[++i];
    }
    // An option given twice keeps its last value.
    line.options[name] = *value;
  }
  return line;
}

}  // namespace pondrix::content
