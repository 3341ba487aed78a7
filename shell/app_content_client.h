#pragma once
// The content service client as the screens use it: the base URL from the app state,
// the probe address from the settings. The one place a screen makes one; it is made for
// each use, as the client's callbacks hold nothing of it.

#include "content/content_client.h"
#include "shell/app.h"

namespace pondrix {

inline ContentClient app_content_client(App& app) {
  return ContentClient(app.platform.http(), app.platform.native(), app.state.webservice_url,
                       app.settings.probe_url);
}

}  // namespace pondrix
