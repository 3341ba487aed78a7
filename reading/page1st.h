#pragma once
// The question page `page1st`: the question's background and picture, full screen. It
// goes on to the pondrix pager by itself after four seconds, and a swipe anywhere goes
// forward to the pager (left) or back to the chapter index (right).

#include "platform/scene_manager.h"
#include "shell/app.h"

namespace pondrix {

void page1st(App& app, px::SceneScope& scene);

}  // namespace pondrix
