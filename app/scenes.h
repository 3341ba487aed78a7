#pragma once
// Every screen of the app, registered with the scene manager under its scene name.

#include "shell/app.h"

namespace pondrix {

void register_scenes(App& app);

}  // namespace pondrix
