#pragma once
// The push service's device registration call, as the app sends it:
// {"request":{"application","push_token","language","hwid","timezone","device_type"}}.
// Every member is checked for type and bounds before anything is stored.

#include <string>
#include <string_view>
#include <variant>

#include "service/store/content_store.h"

namespace pondrix::content {

struct RegistrationRefused {
  std::string reason;  // a fixed sentence; never contains request text
};

std::variant<DeviceRegistration, RegistrationRefused> parse_registration(std::string_view body);

}  // namespace pondrix::content
