#pragma once
// The chapter index `main_index`: the questions of the package named by `blk_nm`, one
// row each, under a header with a back button and the sound toggle. A tap on a row opens
// its question: on the question page when it can be read now, through the download
// scene when its archive is not on the device yet.

#include "platform/scene_manager.h"
#include "shell/app.h"

namespace pondrix {

void main_index(App& app, px::SceneScope& scene);

}  // namespace pondrix
