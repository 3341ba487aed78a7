#pragma once
// Read-aloud on a page with one picture (the question page, the truth page): the page's
// narration starts as the page is built, and the replay button, put into `controls`,
// shows while the page is read aloud. Without read-aloud or narration nothing is added.

#include <memory>

#include "platform/nodes.h"
#include "platform/scene_manager.h"
#include "reading/question_pictures.h"
#include "shell/app.h"

namespace pondrix {

void read_page_aloud(App& app, px::SceneScope& scene, const VoiceFiles& files,
                     const std::shared_ptr<px::Image>& picture, px::Group& controls,
                     px::Vec2 replay_centre);

}  // namespace pondrix
