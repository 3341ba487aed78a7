#pragma once
// What every screen is given: the platform, the app state and the settings. Screens
// are builders `void <scene>(App&, px::SceneScope&)` registered by name.

#include "shell/app_state.h"
#include "shell/settings.h"
#include "platform/platform.h"

namespace pondrix {

struct App {
  px::Platform& platform;
  Settings settings;
  AppState state;
};

}  // namespace pondrix
