#pragma once
// The app on the headless backend: what the driver runs and what the test harness
// wraps. Owns the backend, the platform and the app, in that order of making.

#include <cstdint>
#include <memory>
#include <vector>

#include "shell/app.h"
#include "app/launch.h"
#include "platform/backends/headless/headless_backend.h"

namespace pondrix {

class HeadlessApp {
 public:
  explicit HeadlessApp(const LaunchConfig& config);
  ~HeadlessApp();
  HeadlessApp(const HeadlessApp&) = delete;
  HeadlessApp& operator=(const HeadlessApp&) = delete;

  px::HeadlessBackend& backend() { return backend_; }
  px::Platform& platform() { return *platform_; }
  App& app() { return *app_; }

  // Launches the app (scenes, start-up, the device token) and runs the first frame, so
  // that the intro is shown before the first command.
  void launch(const LaunchConfig& config);

  // HTTP requests and browser openings (method "OPEN") since the last call, by time.
  std::vector<px::RequestRecord> take_requests();

 private:
  px::HeadlessBackend backend_;
  std::unique_ptr<px::Platform> platform_;
  std::unique_ptr<App> app_;
};

}  // namespace pondrix
