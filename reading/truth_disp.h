#pragma once
// The truth interstitial `truth_disp`: the truth banner slides across the question's
// background, rests, and the screen moves on by itself. In its forward variant
// (`truth_toggle` 0, coming from the last pondrix) it goes on to the truth page; in its
// backward variant (coming back from the truth page) it returns to the pondrix pager at
// `prev_scr_truth`. Its buttons and swipes start either step at once; every visit ends
// with exactly one switch.

#include "platform/scene_manager.h"
#include "shell/app.h"

namespace pondrix {

void truth_disp(App& app, px::SceneScope& scene);

}  // namespace pondrix
