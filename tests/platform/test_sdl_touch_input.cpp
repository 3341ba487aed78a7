#include <gtest/gtest.h>

#include "platform/backends/sdl/sdl_touch_input.h"

namespace px {
namespace {

SDL_Event mouse_button(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT,
                       Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.x = x;
  e.button.y = y;
  e.button.button = button;
  e.button.which = which;
  return e;
}

SDL_Event mouse_motion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.which = which;
  return e;
}

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event focus_lost() {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  return e;
}

void expect_touch(const std::optional<TouchEvent>& t, TouchPhase phase, Vec2 pos, Vec2 start) {
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->phase, phase);
  EXPECT_FLOAT_EQ(t->pos.x, pos.x);
  EXPECT_FLOAT_EQ(t->pos.y, pos.y);
  EXPECT_FLOAT_EQ(t->start.x, start.x);
  EXPECT_FLOAT_EQ(t->start.y, start.y);
}

// A 640x480 window shows the 768x1024 content stretched: x by 1.2, y by 32/15.
TEST(SdlTouchInput, MouseBecomesATouchInContentUnits) {
  SdlTouchInput input;
  EXPECT_FALSE(input.translate(mouse_motion(10, 10), 640, 480)) << "no touch while hovering";
  auto down = input.translate(mouse_button(SDL_MOUSEBUTTONDOWN, 320, 240), 640, 480);
  expect_touch(down, TouchPhase::began, {384, 512}, {384, 512});
  expect_touch(input.translate(mouse_motion(0, 480), 640, 480), TouchPhase::moved, {0, 1024},
               {384, 512});
  EXPECT_FALSE(
      input.translate(mouse_button(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT), 640, 480));
  auto up = input.translate(mouse_button(SDL_MOUSEBUTTONUP, 640, 0), 640, 480);
  expect_touch(up, TouchPhase::ended, {768, 0}, {384, 512});
  EXPECT_EQ(up->id, down->id);
  EXPECT_FALSE(input.touch_down());

  auto next = input.translate(mouse_button(SDL_MOUSEBUTTONDOWN, 64, 48), 640, 480);
  expect_touch(next, TouchPhase::began, {76.8f, 102.4f}, {76.8f, 102.4f});
  EXPECT_NE(next->id, down->id);
}

TEST(SdlTouchInput, FingersAreNormalisedAndOnlyTheFirstCounts) {
  SdlTouchInput input;
  expect_touch(input.translate(finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f), 640, 480), TouchPhase::began,
               {384, 256}, {384, 256});
  EXPECT_FALSE(input.translate(finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f), 640, 480));
  EXPECT_FALSE(input.translate(finger(SDL_FINGERMOTION, 8, 0.2f, 0.2f), 640, 480));
  // SDL's mouse copy of the finger is not a second touch.
  EXPECT_FALSE(input.translate(
      mouse_button(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), 640, 480));
  expect_touch(input.translate(finger(SDL_FINGERMOTION, 7, 0.25f, 0.25f), 640, 480),
               TouchPhase::moved, {192, 256}, {384, 256});
  expect_touch(input.translate(finger(SDL_FINGERUP, 7, 0.25f, 0.5f), 640, 480), TouchPhase::ended,
               {192, 512}, {384, 256});
  EXPECT_FALSE(input.translate(finger(SDL_FINGERUP, 8, 0.2f, 0.2f), 640, 480));
}

TEST(SdlTouchInput, LosingFocusCancelsTheTouchWhereItWas) {
  SdlTouchInput input;
  EXPECT_FALSE(input.translate(focus_lost(), 640, 480));
  input.translate(mouse_button(SDL_MOUSEBUTTONDOWN, 320, 240), 640, 480);
  input.translate(mouse_motion(160, 240), 640, 480);
  expect_touch(input.translate(focus_lost(), 640, 480), TouchPhase::cancelled, {192, 512},
               {384, 512});
  EXPECT_FALSE(input.translate(mouse_button(SDL_MOUSEBUTTONUP, 160, 240), 640, 480))
      << "the cancelled touch has no end";
}

}  // namespace
}  // namespace px
