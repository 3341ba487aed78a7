#pragma once
// The app on the headless backend: what the driver runs and what the test harness
// wraps. Owns the backend and the app host on it, made in that order.

#include <vector>

#include "app/app_host.h"
#include "app/launch.h"
#include "platform/backends/headless/headless_backend.h"
#include "shell/app.h"

namespace pondrix {

class HeadlessApp {
 public:
  explicit HeadlessApp(const LaunchConfig& config, px::HeadlessOptions backend = {})
      : backend_(backend), host_(backend_, config) {}

  px::HeadlessBackend& backend() { return backend_; }
  px::Platform& platform() { return host_.platform(); }
  App& app() { return host_.app(); }

  // Launches the app (scenes, start-up, the device token) and runs the first frame, so
  // that the intro is shown before the first command.
  void launch();

  // HTTP requests and browser openings (method "OPEN") since the last call, by time.
  std::vector<px::RequestRecord> take_requests();

 private:
  px::HeadlessBackend backend_;
  AppHost host_;
};

}  // namespace pondrix
