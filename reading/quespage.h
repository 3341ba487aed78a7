#pragma once
// The pondrix pager `quespage`: the children's answers to the current question, one page
// each, opened at position `scr_coun`. Under every page a red and a blue cloud fly in;
// once they have arrived the reader judges the answer with them: red (no) claps and moves
// on, blue (yes) says oh-oh and stays. Swipes and the footer's buttons page back and
// forward, the like button likes the package, and the thumbnail of a downloaded pondrix
// opens its large picture. Past the last pondrix the truth interstitial follows; back
// before the first one, the question page.

#include "platform/scene_manager.h"
#include "shell/app.h"

namespace pondrix {

void quespage(App& app, px::SceneScope& scene);

}  // namespace pondrix
