#pragma once
// The app put together on a backend, the same way in the window, the headless driver
// and the browser: the platform made on the backend's metrics and audio and attached
// to it, the app on that platform, the device told what the launch gives. The backend
// is the caller's and outlives the host. Torn down in one order: the platform first,
// with the screens and timers that hold the app, then the app.

#include <memory>

#include "app/launch.h"
#include "platform/backend.h"
#include "platform/platform.h"
#include "shell/app.h"

namespace pondrix {

class AppHost {
 public:
  AppHost(px::Backend& backend, LaunchConfig config);
  ~AppHost();
  AppHost(const AppHost&) = delete;
  AppHost& operator=(const AppHost&) = delete;

  px::Platform& platform() { return *platform_; }
  App& app() { return *app_; }

  // Registers every scene, runs start-up and reports the device token when one is
  // given; once.
  void launch();

 private:
  LaunchConfig config_;
  std::unique_ptr<px::Platform> platform_;
  std::unique_ptr<App> app_;
  bool launched_ = false;
};

}  // namespace pondrix
