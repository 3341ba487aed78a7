#pragma once
// A like for the package being read, from the pondrix pager's like button: the
// connectivity probe, then the like request to the content service, then an alert that
// thanks the reader or says that there is no connection. A like the service has taken
// adds one to the package's stored like count. Every outcome may come after the pager
// has been left; it is handled all the same.

#include <functional>
#include <string>

#include "shell/app.h"

namespace pondrix {

// `on_sending` runs when the probe has found the device online, just before the request.
void send_package_like(App& app, std::string package, std::function<void()> on_sending);

}  // namespace pondrix
