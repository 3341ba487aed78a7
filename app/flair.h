#pragma once
// The intro screen `flair`: the first screen after start-up and the one the packages
// screen's back button returns to. A wall of children's artwork enlarges four pictures
// in turn, each with its young artist; the Continue button leads on to the packages
// screen. Every visit starts the cycle afresh.

#include "platform/scene_manager.h"
#include "shell/app.h"

namespace pondrix {

void flair(App& app, px::SceneScope& scene);

}  // namespace pondrix
