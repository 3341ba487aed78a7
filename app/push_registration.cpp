#include "app/push_registration.h"

#include <nlohmann/json.hpp>

namespace pondrix {

namespace {

constexpr const char* kRegisterPath = "json/1.3/registerDevice";
// The service's own language for the exchange; the device's goes in the body.
constexpr const char* kAcceptLanguage = "en-US";
// The service takes the zone as given; the app always reports the same one.
constexpr int kReportedTimezone = 3600;
constexpr int kDeviceTypeAndroid = 3;
constexpr int kDeviceTypeOther = 1;

// The fields are wrapped in an outer request object. Only the exact name Android gives device type
// 3; any other platform name, android in small letters included, gives 1.
std::string registration_body(const App& app, const std::string& token) {
  const px::Device& device = app.platform.device();
  nlohmann::json request = {
      {"application", app.settings.push_code},
      {"push_token", token},
      {"language", device.language},
      {"hwid", device.device_id},
      {"timezone", kReportedTimezone},
      {"device_type", device.platform_name == "Android" ? kDeviceTypeAndroid : kDeviceTypeOther},
  };
  return nlohmann::json{{"request", request}}.dump();
}

}  // namespace

// The listener keeps a reference to app, so app must outlive any token report.
void register_push_listener(App& app) {
  app.platform.notifications().on_token(
      [&app](const std::string& token) { send_device_registration(app, token); });
}

void send_device_registration(App& app, const std::string& token) {
  std::vector<px::HttpHeader> headers = {
      {"Content-Type", "application/json"},
      {"Accept-Language", kAcceptLanguage},
  };
  app.platform.http().post(app.settings.push_url + kRegisterPath, registration_body(app, token),
                           std::move(headers), [](const px::HttpReply&) {});
}

}  // namespace pondrix
