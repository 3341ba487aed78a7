#pragma once
// The command line of `pondrix`. Parsing only: the folders and settings it names are
// applied by the caller.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/log.h"

namespace pondrix {

struct Options {
  bool help = false;
  bool version = false;
  bool headless = false;
  std::string script;  // "-" for standard input
  std::optional<std::string> documents, temp, resources;
  std::optional<std::string> service_url, probe_url, push_url, push_code, site_url, contest_url;
  std::optional<std::string> device_token, platform_name;
  std::optional<int> day;
  std::optional<uint32_t> gate_seed;
  int window_width = 576, window_height = 768;
  px::LogPriority log_level = px::LogPriority::info;
};

struct OptionsError {
  std::string message;
};

std::variant<Options, OptionsError> parse_options(const std::vector<std::string>& args);

// What --help prints.
std::string options_help();

}  // namespace pondrix
