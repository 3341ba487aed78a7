/*
 * Makes a hidden image whose tap runs the given callback; without its picture there is no button,
 * and the callback is dropped.
 */
#include "reading/replay_button.h"

namespace pondrix {

std::shared_ptr<px::Image> replay_button(App& app, px::Vec2 centre, std::function<void()> on_tap) {
  auto button = app.platform.nodes().image(kReplayPicture, kReplaySize.w, kReplaySize.h);
  if (!button) return nullptr;
  button->name = "replay_button";
  button->x = centre.x;
  button->y = centre.y;
  button->isVisible = false;
  button->on_tap = [on_tap = std::move(on_tap)] {
    on_tap();
    return true;
  };
  return button;
}

}  // namespace pondrix
