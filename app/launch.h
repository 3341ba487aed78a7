#pragma once
// What a run of the app is given, by the command line or a test, and the steps both
// the window and the headless mode take with it before the first frame.

#include <optional>
#include <string>

#include "shell/app.h"
#include "shell/settings.h"
#include "platform/files.h"
#include "platform/http_client.h"

namespace pondrix {

struct LaunchConfig {
  px::FolderRoots roots{};
  Settings settings = Settings::from_build();
  std::optional<std::string> platform_name{};  // empty: the platform's own
  std::optional<std::string> language{};
  std::optional<int> day{};                   // day of the month to report
  std::optional<std::string> device_token{};  // a push registration to report
  px::HttpLimits http{};                      // bounds of every request and download
};

// The platform configuration for these folders.
px::PlatformConfig platform_config(const LaunchConfig& config);

// Device facts from the options; the device identifier is kept in the documents folder
// so that it stays the same from run to run.
void configure_device(px::Platform& platform, const LaunchConfig& config);

// Registers every scene, runs start-up and reports the device token when one is given.
void launch(App& app, const LaunchConfig& config);

}  // namespace pondrix
