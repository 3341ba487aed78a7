/*
 * Maps an SDL event to at most one touch event, with source_ as the gate: a touch begins only
 * while it is none, and later pointer events count only when they come from the pointer that holds
 * it. translate() picks the case and claims source_; make() then updates the stored positions and
 * id, and releases source_ when the touch ends or is cancelled.
 */
#include "platform/backends/sdl/sdl_touch_input.h"

#include "platform/backends/sdl/content_fit.h"

namespace px {

namespace {

// Finger positions come normalised to the window.
Vec2 from_normalised(const ContentFit& fit, float x, float y, int window_w, int window_h) {
  // Scaled to window units first, so fingers go through the same fit as the mouse: x 0.5 in a
  // window 800 wide becomes 400.
  return fit.to_content(x * static_cast<float>(window_w), y * static_cast<float>(window_h));
}

}  // namespace

TouchEvent SdlTouchInput::make(TouchPhase phase, Vec2 pos) {
  // Only a beginning takes a new id and start, so the moves and the end of the first touch all
  // carry id 1 and its starting point.
  if (phase == TouchPhase::began) {
    id_++;
    start_ = pos;
  }
  last_ = pos;
  if (phase == TouchPhase::ended || phase == TouchPhase::cancelled) source_ = Source::none;
  return {phase, pos, start_, id_};
}

std::optional<TouchEvent> SdlTouchInput::translate(const SDL_Event& e, int window_w, int window_h) {
  const ContentFit fit = fit_content(window_w, window_h);
  const auto mouse = [&](int x, int y) {
    return fit.to_content(static_cast<float>(x), static_cast<float>(y));
  };
  const auto finger = [&] {
    return from_normalised(fit, e.tfinger.x, e.tfinger.y, window_w, window_h);
  };
  // A touch begins only on the content: one on a bar does nothing. Once begun, it is
  // followed onto the bars, so that a swipe keeps its whole length.
  const auto on_content = [](Vec2 p) {
    return Box{0, 0, kContentWidth, kContentHeight}.contains(p);
  };
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      // Mouse events that SDL made up from a finger are taken as the finger itself.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
          source_ != Source::none || !on_content(mouse(e.button.x, e.button.y)))
        return std::nullopt;
      source_ = Source::mouse;
      return make(TouchPhase::began, mouse(e.button.x, e.button.y));
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || source_ != Source::mouse) return std::nullopt;
      return make(TouchPhase::moved, mouse(e.motion.x, e.motion.y));
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
          source_ != Source::mouse)
        return std::nullopt;
      return make(TouchPhase::ended, mouse(e.button.x, e.button.y));
    case SDL_FINGERDOWN:
      if (source_ != Source::none || !on_content(finger())) return std::nullopt;
      source_ = Source::finger;
      // Moves and releases of another finger fail the comparison with this id.
      finger_ = e.tfinger.fingerId;
      return make(TouchPhase::began, finger());
    case SDL_FINGERMOTION:
      if (source_ != Source::finger || e.tfinger.fingerId != finger_) return std::nullopt;
      return make(TouchPhase::moved, finger());
    case SDL_FINGERUP:
      if (source_ != Source::finger || e.tfinger.fingerId != finger_) return std::nullopt;
      return make(TouchPhase::ended, finger());
    case SDL_WINDOWEVENT:
      if (e.window.event != SDL_WINDOWEVENT_FOCUS_LOST || source_ == Source::none)
        return std::nullopt;
      // A focus event carries no pointer position, so the touch is cancelled where it was last
      // seen.
      return make(TouchPhase::cancelled, last_);
    // The release may not arrive once the app is in the background; a source_ left set would block
    // every new touch.
    case SDL_APP_WILLENTERBACKGROUND:
      if (source_ == Source::none) return std::nullopt;
      return make(TouchPhase::cancelled, last_);
    default:
      return std::nullopt;
  }
}

}  // namespace px
