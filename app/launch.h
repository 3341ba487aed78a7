#pragma once
// What a run of the app is given, by the command line, the page or a test; the app is
// put together with it by AppHost (app_host.h).

#include <optional>
#include <string>

#include "platform/files.h"
#include "platform/http_client.h"
#include "shell/settings.h"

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

}  // namespace pondrix
