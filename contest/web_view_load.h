#pragma once
// The open-questions list `web_view_load`: the contest's open questions, fetched from
// the content service on every opening and held in the app state for the rest of the
// run. A row leads back to the contest entry page, the back button to the packages
// screen.

#include "platform/scene_manager.h"
#include "shell/app.h"

namespace pondrix {

void web_view_load(App& app, px::SceneScope& scene);

}  // namespace pondrix
