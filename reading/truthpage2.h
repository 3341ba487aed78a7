#pragma once
// The truth page `truthpage2`: the factual explanation of the question, one tall picture
// that scrolls vertically above the footer. Forward ends the question at the chapter
// index; back replays the interstitial backwards to the last pondrix.

#include "platform/scene_manager.h"
#include "shell/app.h"

namespace pondrix {

void truthpage2(App& app, px::SceneScope& scene);

}  // namespace pondrix
