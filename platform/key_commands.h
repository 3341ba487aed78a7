#pragma once
// The keyboard as a desktop reader uses it: each key stands for a touch the screen
// already takes. Left and Right are the left and right swipe of a screen that takes
// swipes; Escape or Backspace taps the back button, Home the home button, M the sound
// toggle, where the shown screen has one. Nothing happens when it has none, and an
// open alert, being modal, takes no keys.

#include <cstdint>
#include <deque>

#include "platform/node.h"
#include "platform/touch.h"

namespace px {

enum class KeyCommand { swipe_left, swipe_right, back, home, sound };

// The id of the touches keys stand for: keys are not fingers, and no touch backend hands
// out this id.
inline constexpr int64_t kKeyTouchId = -2;

// Acts on `view`, the shown screen: a swipe goes straight to the screen's swipe area;
// a button is tapped where it is drawn, through `touches`, so that what lies on top of
// it takes the tap as it would take a finger's.
void apply_key(KeyCommand command, Group& view, std::deque<TouchEvent>& touches);

}  // namespace px
