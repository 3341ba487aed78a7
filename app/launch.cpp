/*
 * Turns a LaunchConfig into platform settings, device facts and the start-up calls.
 */
#include "app/launch.h"

#include "app/scenes.h"
#include "app/startup.h"

namespace pondrix {

namespace {

// Kept beside the database so that the device keeps its identity from run to run.
constexpr const char* kDeviceIdFile = "device_id";

}  // namespace

px::PlatformConfig platform_config(const LaunchConfig& config) {
  px::PlatformConfig platform;
  platform.roots = config.roots;
  platform.http = config.http;
  return platform;
}

void configure_device(px::Platform& platform, const LaunchConfig& config) {
  px::Device& device = platform.device();
  // Only options that were given overwrite the device, so a value set earlier, such as the desktop
  // language from run_window, survives an empty option.
  if (config.platform_name) device.platform_name = *config.platform_name;
  if (config.language) device.language = *config.language;
  if (config.day) device.set_day_of_month(*config.day);
  // An identifier already on the device is kept; the file is consulted only when there is none.
  if (device.device_id.empty())
    device.device_id =
        px::Device::load_or_create_id((config.roots.documents / kDeviceIdFile).string());
}

void launch(App& app, const LaunchConfig& config) {
  register_scenes(app);
  startup(app);
  if (config.device_token) app.platform.notifications().report_token(*config.device_token);
}

}  // namespace pondrix
