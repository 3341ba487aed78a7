#pragma once
// A page's narration whose files may still be on their way: in the browser the resources
// beyond the first frame are fetched when first needed, so a page can be shown before its
// voice and timing file are here. Its narration then starts (PageNarration::start) at the
// first look after both have come, with the "read to me" button and, with the setting on,
// the reading; until then the page is as without narration.

#include <functional>
#include <memory>

#include "platform/nodes.h"
#include "platform/scene_manager.h"
#include "reading/page_narration.h"
#include "reading/question_pictures.h"
#include "shell/app.h"

namespace pondrix {

using NarrationReady = std::function<void(const std::shared_ptr<PageNarration>&)>;

// Calls `ready` with the page's narration once its files are here: at once when they are,
// later when they come; never when the page has none, or when the picture has left the
// screen meanwhile (the pager has turned the page).
void start_narration_when_here(App& app, px::SceneScope& scene, const VoiceFiles& files,
                               const std::shared_ptr<px::Image>& picture,
                               const PageNarration::Connect& connect, NarrationReady ready);

}  // namespace pondrix
