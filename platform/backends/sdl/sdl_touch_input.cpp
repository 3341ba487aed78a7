#include "platform/backends/sdl/sdl_touch_input.h"

#include "platform/geometry.h"

namespace px {

namespace {

Vec2 from_window(int x, int y, int window_w, int window_h) {
  return {window_w > 0 ? x * kContentWidth / static_cast<float>(window_w) : 0,
          window_h > 0 ? y * kContentHeight / static_cast<float>(window_h) : 0};
}

// Finger positions come normalised to the window.
Vec2 from_normalised(float x, float y) {
  return {x * kContentWidth, y * kContentHeight};
}

}  // namespace

TouchEvent SdlTouchInput::make(TouchPhase phase, Vec2 pos) {
  if (phase == TouchPhase::began) {
    id_++;
    start_ = pos;
  }
  last_ = pos;
  if (phase == TouchPhase::ended || phase == TouchPhase::cancelled) source_ = Source::none;
  return {phase, pos, start_, id_};
}

std::optional<TouchEvent> SdlTouchInput::translate(const SDL_Event& e, int window_w, int window_h) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      // Mouse events that SDL made up from a finger are taken as the finger itself.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
          source_ != Source::none)
        return std::nullopt;
      source_ = Source::mouse;
      return make(TouchPhase::began, from_window(e.button.x, e.button.y, window_w, window_h));
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || source_ != Source::mouse) return std::nullopt;
      return make(TouchPhase::moved, from_window(e.motion.x, e.motion.y, window_w, window_h));
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
          source_ != Source::mouse)
        return std::nullopt;
      return make(TouchPhase::ended, from_window(e.button.x, e.button.y, window_w, window_h));
    case SDL_FINGERDOWN:
      if (source_ != Source::none) return std::nullopt;
      source_ = Source::finger;
      finger_ = e.tfinger.fingerId;
      return make(TouchPhase::began, from_normalised(e.tfinger.x, e.tfinger.y));
    case SDL_FINGERMOTION:
      if (source_ != Source::finger || e.tfinger.fingerId != finger_) return std::nullopt;
      return make(TouchPhase::moved, from_normalised(e.tfinger.x, e.tfinger.y));
    case SDL_FINGERUP:
      if (source_ != Source::finger || e.tfinger.fingerId != finger_) return std::nullopt;
      return make(TouchPhase::ended, from_normalised(e.tfinger.x, e.tfinger.y));
    case SDL_WINDOWEVENT:
      if (e.window.event != SDL_WINDOWEVENT_FOCUS_LOST || source_ == Source::none)
        return std::nullopt;
      return make(TouchPhase::cancelled, last_);
    case SDL_APP_WILLENTERBACKGROUND:
      if (source_ == Source::none) return std::nullopt;
      return make(TouchPhase::cancelled, last_);
    default:
      return std::nullopt;
  }
}

}  // namespace px
