#pragma once
// The command line of `pondrix`. Parsing only: the folders and settings it names are
// applied by the caller.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/log.h"
#include "shell/settings.h"

namespace pondrix {

// A setting the command line gives, over the build's (Settings::from_build).
struct SettingValue {
  std::string Settings::*field;
  std::string value;
};

struct Options {
  bool help = false;
  bool version = false;
  bool headless = false;
  bool uncompressed_shots = false;  // the driver's shots stored, not compressed
  std::string script;               // "-" for standard input
  std::optional<std::string> documents, temp, resources;
  std::vector<SettingValue> settings;  // in the order given; a later one wins
  std::optional<std::string> device_token, platform_name;
  std::optional<int> day;
  int window_width = 576, window_height = 768;
  px::LogPriority log_level = px::LogPriority::info;
};

struct OptionsError {
  std::string message;
};

std::variant<Options, OptionsError> parse_options(const std::vector<std::string>& args);

// The settings the command line gives, over `settings`.
void apply_settings(const Options& options, Settings& settings);

// What --help prints.
std::string options_help();

}  // namespace pondrix
