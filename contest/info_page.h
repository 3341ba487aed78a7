#pragma once
// The information page `info_page`: one full-screen picture about the app, a home
// button back to the packages screen, a tap zone that opens the app's web site and the
// read-aloud setting, both behind the grown-ups' gate.
// While it is shown, other screens leave their sound toggle untouched (`rem_sou` 1).

#include "platform/scene_manager.h"
#include "shell/app.h"

namespace pondrix {

void info_page(App& app, px::SceneScope& scene);

}  // namespace pondrix
