#pragma once
// The build settings of the app, each overridable by a command-line option (its row in
// kSettingOptions of app/options.cpp).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace pondrix {

struct Settings {
  std::string service_url;  // content service base URL, ending in "/"
  std::string probe_url;    // fetched by the connectivity probe
  std::string push_url;     // push service base URL, ending in "/"
  std::string push_code;    // application code at the push service
  std::string site_url;     // the app's web site
  std::string contest_url;  // where a parent sends a child's contest drawing
  // Where the grown-ups' gate draws its tasks from: a seed makes them the same on every run
  // (tests, the driver); none, the device's randomness.
  std::optional<uint32_t> gate_seed;

  static Settings from_build();  // the CMake cache values
};

// The resources folder of the source tree the app was built from, so that a build runs
// in place; an installed app is given its folder by option.
std::filesystem::path build_resources_dir();

}  // namespace pondrix
