#pragma once
// Read-aloud on a page with one picture (the question page, the truth page): the page's
// narration, read as the page is built when the reader's setting asks for it, and the
// button that reads it to the child (again), put into `controls`; both come once the
// narration's files are here (narration_on_arrival.h). `connect` sets the page's hooks on
// the narration before it is first read. Without narration nothing is added.

#include "platform/nodes.h"
#include "platform/scene_manager.h"
#include "reading/page_narration.h"
#include "reading/question_pictures.h"
#include "shell/app.h"

namespace pondrix {

void read_page_aloud(App& app, px::SceneScope& scene, const VoiceFiles& files,
                     const std::shared_ptr<px::Image>& picture, px::Group& controls,
                     px::Vec2 replay_centre, const PageNarration::Connect& connect = {});

}  // namespace pondrix
