#pragma once
// The packages screen `index_menu2`, the app's home: the packages of table `block` as a
// column of rows with their like and download counts. On the first visit of a day it
// refreshes the counts and the list from the content service before the rows are
// built. A tap opens a package's chapter index, or its download when it is not
// installed; the second row opens the contest.

#include "platform/scene_manager.h"
#include "shell/app.h"

namespace pondrix {

void index_menu2(App& app, px::SceneScope& scene);

}  // namespace pondrix
