#pragma once
// The truth page keeps the line being read in view. The truth is a tall picture in a
// scrolling area; as the marker comes onto a word outside the part shown (or too near its
// lower edge), the area glides in 600 ms until the word's line sits a quarter down the view.
// In the pause before a passage far below, it glides there before the passage is spoken.
// A child's own scroll wins: from then on the area stays where the child put it, until
// "read to me" is tapped again.

#include <memory>

#include "platform/nodes.h"
#include "platform/scene_manager.h"
#include "reading/page_narration.h"
#include "shell/app.h"

namespace pondrix {

void follow_spoken_line(App& app, px::SceneScope& scene,
                        const std::shared_ptr<px::ScrollView>& area, PageNarration& narration);

}  // namespace pondrix
