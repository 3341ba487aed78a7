#pragma once
// Device registration at the push service: when the platform reports the device token,
// one POST to `<push base URL>json/1.3/registerDevice`. The reply is not examined, a
// failure is ignored and nothing is retried. The token is a secret: it is never logged.

#include <string>

#include "shell/app.h"

namespace pondrix {

// Listens for the token event of the platform's notifications.
void register_push_listener(App& app);

// The registration request for `token`, sent at once.
void send_device_registration(App& app, const std::string& token);

}  // namespace pondrix
