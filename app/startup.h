#pragma once
// The app's entry point, run once at launch before any screen is shown: the app state
// with its start values, the background music and its restart timer, the content
// database with its seeded packages, the push listener, and the intro screen.

#include "shell/app.h"

namespace pondrix {

void startup(App& app);

}  // namespace pondrix
