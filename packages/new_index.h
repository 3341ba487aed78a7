#pragma once
// The download scene `new_index`: installs what the packages screen or the chapter index
// asked for through `go_from` (2: the index archive of the package `block_name_send`; 3:
// its question archive `zip_index`; 5: every question archive of it not on the device,
// one after another), over the sync backdrop and the activity indicator with a bar of the
// bytes received, then switches on: to the chapter index or the question page when it is
// installed, back to the packages screen when it is not. Its back button stops an archive
// still arriving, leaving nothing of it on the device, and returns to where the reader
// came from.

#include "platform/scene_manager.h"
#include "shell/app.h"

namespace pondrix {

void new_index(App& app, px::SceneScope& scene);

}  // namespace pondrix
