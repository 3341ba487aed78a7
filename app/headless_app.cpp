#include "app/headless_app.h"

#include "app/driver/driver_lines.h"

namespace pondrix {

HeadlessApp::HeadlessApp(const LaunchConfig& config)
    : platform_(std::make_unique<px::Platform>(platform_config(config), backend_.metrics(),
                                               backend_.audio())) {
  backend_.attach(*platform_);
  app_ = std::make_unique<App>(App{*platform_, config.settings, AppState{}});
  app_->state.webservice_url = config.settings.service_url;
  configure_device(*platform_, config);
}

void HeadlessApp::launch(const LaunchConfig& config) {
  pondrix::launch(*app_, config);
  backend_.run_frame(*platform_);
}

HeadlessApp::~HeadlessApp() {
  // Screens and timers hold the app; they go with the platform, before the app.
  platform_.reset();
  app_.reset();
}

std::vector<px::RequestRecord> HeadlessApp::take_requests() {
  return driver::requests_by_time(platform_->http(), backend_.take_opened_urls());
}

}  // namespace pondrix
