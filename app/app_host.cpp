#include "app/app_host.h"

#include <utility>

#include "app/scenes.h"
#include "app/startup.h"
#include "platform/debug_check.h"

namespace pondrix {

namespace {

// Kept beside the database so that the device keeps its identity from run to run.
constexpr const char* kDeviceIdFile = "device_id";

px::PlatformConfig platform_config(const LaunchConfig& config) {
  px::PlatformConfig platform;
  platform.roots = config.roots;
  platform.http = config.http;
  return platform;
}

// Device facts from the launch, over what the backend reported; the device identifier
// is kept in the documents folder so that it stays the same from run to run.
void configure_device(px::Platform& platform, const LaunchConfig& config) {
  px::Device& device = platform.device();
  if (config.platform_name) device.platform_name = *config.platform_name;
  if (config.language) device.language = *config.language;
  if (config.day) device.set_day_of_month(*config.day);
  if (device.device_id.empty())
    device.device_id =
        px::Device::load_or_create_id((config.roots.documents / kDeviceIdFile).string());
}

}  // namespace

AppHost::AppHost(px::Backend& backend, LaunchConfig config)
    : config_(std::move(config)),
      platform_(std::make_unique<px::Platform>(platform_config(config_), backend.metrics(),
                                               backend.audio())) {
  backend.attach(*platform_);
  app_ = std::make_unique<App>(App{*platform_, config_.settings, AppState{}});
  // Start-up sets it again; screens built without start-up (a test's own) need it too.
  app_->state.webservice_url = config_.settings.service_url;
  configure_device(*platform_, config_);
}

AppHost::~AppHost() {
  // Screens and timers hold the app; they go with the platform, before the app.
  platform_.reset();
  app_.reset();
}

void AppHost::launch() {
  // A second start-up would start the music and its restart timer again, with nothing
  // left holding the first ones' handles to pause or stop them.
  PX_DEBUG_CHECK(!launched_, "the app is launched once");
  launched_ = true;
  register_scenes(*app_);
  startup(*app_);
  if (config_.device_token) platform_->notifications().report_token(*config_.device_token);
}

}  // namespace pondrix
