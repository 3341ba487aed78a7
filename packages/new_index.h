#pragma once
// The download scene `new_index`: installs the archive that the packages screen or the
// chapter index asked for through `go_from` (2: the index archive of the package
// `block_name_send`; 3: its question archive `zip_index`), showing only the sync
// backdrop and the activity indicator, then switches on: to the chapter index or the
// question page when it is installed, back to the packages screen when it is not.

#include "platform/scene_manager.h"
#include "shell/app.h"

namespace pondrix {

void new_index(App& app, px::SceneScope& scene);

}  // namespace pondrix
