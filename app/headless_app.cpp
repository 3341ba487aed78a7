/*
 * Builds the headless backend, a platform on top of it and the app on top of that, then launches
 * the app and later hands out what it requested.
 */
#include "app/headless_app.h"

#include <algorithm>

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
  auto log = platform_->http().take_log();
  for (auto& opening : backend_.take_opened_urls())
    log.push_back({opening.t, "OPEN", std::move(opening.url)});
  // Openings are appended after the requests, so sorting by t interleaves them; a stable sort
  // keeps a request ahead of an opening with the same t.
  std::stable_sort(
      log.begin(), log.end(),
      [](const px::RequestRecord& a, const px::RequestRecord& b) { return a.t < b.t; });
  return log;
}

}  // namespace pondrix
