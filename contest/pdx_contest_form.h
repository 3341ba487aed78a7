#pragma once
// The contest entry page `pdx_contest_form`: one full-screen contest picture; a tap
// anywhere on it opens the list of open questions. Its home button leads back to the
// packages screen, and its button for grown-ups, behind the grown-ups' gate, tells a
// parent how to send their child's drawing and where.

#include "platform/scene_manager.h"
#include "shell/app.h"

namespace pondrix {

void pdx_contest_form(App& app, px::SceneScope& scene);

}  // namespace pondrix
