#include "reading/read_aloud_page.h"

#include "reading/replay_button.h"

namespace pondrix {

std::shared_ptr<PageNarration> read_page_aloud(App& app, px::SceneScope& scene,
                                               const VoiceFiles& files,
                                               const std::shared_ptr<px::Image>& picture,
                                               px::Group& controls, px::Vec2 replay_centre,
                                               const PageNarration::Connect& connect) {
  auto narration = PageNarration::start(app, scene, files, picture, connect);
  if (!narration) return nullptr;
  // The button holds the narration: it lives as long as the page's nodes.
  auto button = replay_button(app, replay_centre, [narration] { narration->read(); });
  if (!button) return narration;
  button->isVisible = true;
  controls.insert(button);
  return narration;
}

}  // namespace pondrix
