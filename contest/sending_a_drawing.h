#pragma once
// What the contest entry page tells a parent behind the grown-ups' gate: how to send their
// child's drawing, and where (the contest address setting), with a button that opens that
// address in the browser and one that closes the panel.
//
// Node names: "sending_a_drawing" (the group), "sending_shade", "sending_panel",
// "sending_title", "sending_steps", "sending_address", "sending_open", "sending_close".

#include "platform/scene_manager.h"
#include "shell/app.h"

namespace pondrix {

// Shows the panel over the scene; once it is open, another is not.
void show_sending_a_drawing(App& app, px::SceneScope& scene);

}  // namespace pondrix
