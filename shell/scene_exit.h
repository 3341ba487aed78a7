#pragma once
// How a reading screen switches away: it first stops every timer and transition it
// still has running, so nothing of it acts once the next screen is asked for.

#include "shell/app.h"
#include "platform/scene_manager.h"

namespace pondrix {

inline void leave_scene(App& app, px::SceneScope& scene, const char* next, px::Slide slide) {
  scene.timers().cancel_all();
  scene.transitions().cancel_all();
  app.platform.scenes().go_to(next, slide);
}

}  // namespace pondrix
