#include "reading/read_aloud_page.h"

#include "reading/narration_on_arrival.h"
#include "reading/replay_button.h"

namespace pondrix {

void read_page_aloud(App& app, px::SceneScope& scene, const VoiceFiles& files,
                     const std::shared_ptr<px::Image>& picture, px::Group& controls,
                     px::Vec2 replay_centre, const PageNarration::Connect& connect) {
  // Held weakly: the files may come after the page has gone.
  std::weak_ptr<px::Node> layer = controls.weak_from_this();
  auto add_button = [&app, replay_centre, layer](const std::shared_ptr<PageNarration>& narration) {
    // The button holds the narration: it lives as long as the page's nodes.
    auto button = replay_button(app, replay_centre, [narration] { narration->read(); });
    auto group = std::static_pointer_cast<px::Group>(layer.lock());
    if (!button || !group) return;
    button->isVisible = true;
    group->insert(button);
  };
  start_narration_when_here(app, scene, files, picture, connect, add_button);
}

}  // namespace pondrix
