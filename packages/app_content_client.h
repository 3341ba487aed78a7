#pragma once
// The content service client as the screens use it: the base URL from the app state,
// the probe address from the settings.

#include "shell/app.h"
#include "packages/content_client.h"

namespace pondrix {

inline ContentClient app_content_client(App& app) {
  return ContentClient(app.platform.http(), app.platform.native(), app.state.webservice_url,
                       app.settings.probe_url);
}

}  // namespace pondrix
