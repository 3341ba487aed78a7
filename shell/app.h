#pragma once
// What every screen is given: the platform, the app state and the settings. Screens
// are builders `void <scene>(App&, px::SceneScope&)` registered by name.

#include <memory>
#include <optional>

#include "platform/platform.h"
#include "shell/app_state.h"
#include "shell/grown_up_task.h"
#include "shell/settings.h"

namespace pondrix {

struct App {
  px::Platform& platform;
  Settings settings;
  AppState state;
  // The pages being read aloud now: the music stays lowered while there is one
  // (MusicUnderVoice). Shared, so that a page that ends after the app knows it is gone.
  std::shared_ptr<int> voices_over_music = std::make_shared<int>(0);
  // The grown-ups' gate's tasks, one after another for the whole run; made at the first
  // gate, from the seed setting when there is one.
  std::optional<GrownUpTasks> grown_up_tasks = std::nullopt;
};

}  // namespace pondrix
