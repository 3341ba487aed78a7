#pragma once
// Turns SDL mouse and finger events into touches in content units, through the fit of
// the content area in the window (content_fit.h): a touch that begins on a bar is left
// out. One pointer at a time, as on the devices the app was made for: while the mouse
// button or a finger is down, other fingers are left out. Losing the window's focus
// cancels the touch in progress.

#include <SDL.h>

#include <cstdint>
#include <optional>

#include "platform/touch.h"

namespace px {

class SdlTouchInput {
 public:
  // `window_w` and `window_h` are the window's size in the units of mouse events.
  std::optional<TouchEvent> translate(const SDL_Event& event, int window_w, int window_h);
  bool touch_down() const { return source_ != Source::none; }

 private:
  enum class Source { none, mouse, finger };
  TouchEvent make(TouchPhase phase, Vec2 pos);

  Source source_ = Source::none;
  SDL_FingerID finger_ = 0;
  Vec2 start_{}, last_{};
  int64_t id_ = 0;
};

}  // namespace px
