#pragma once
// The intro screen `flair`: the first screen after start-up. Its Continue button leads
// on to the packages screen.

#include "app/app.h"
#include "platform/scene_manager.h"

namespace pondrix {

void flair(App& app, px::SceneScope& scene);

}  // namespace pondrix
