#include <gtest/gtest.h>

#include <tuple>

#include "platform/backends/sdl/content_fit.h"
#include "platform/backends/sdl/sdl_touch_input.h"

namespace px {
namespace {

// `which` names the mouse; SDL puts SDL_TOUCH_MOUSEID there for the events it makes up from a
// finger.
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

// SDL gives finger positions as fractions of the window, from 0 to 1, not in pixels as for the
// mouse.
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

// `start` is where the touch began and must stay the same through its later phases. An empty
// result ends the helper before it is dereferenced.
void expect_touch(const std::optional<TouchEvent>& t, TouchPhase phase, Vec2 pos, Vec2 start) {
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->phase, phase);
  EXPECT_FLOAT_EQ(t->pos.x, pos.x);
  EXPECT_FLOAT_EQ(t->pos.y, pos.y);
  EXPECT_FLOAT_EQ(t->start.x, start.x);
  EXPECT_FLOAT_EQ(t->start.y, start.y);
}

// The content area keeps its proportions: scaled by the smaller ratio and centred.
TEST(ContentFit, ScalesByTheSmallerRatioAndCentresBetweenBars) {
  struct Case {
    int out_w, out_h;
    ContentFit fit;
  };
  const Case cases[] = {
      {768, 1024, {0, 0, 768, 1024}},   // the content's own size
      {576, 768, {0, 0, 576, 768}},     // its shape, smaller
      {1366, 768, {395, 0, 576, 768}},  // a laptop: bars left and right
      {390, 844, {0, 162, 390, 520}},   // a phone: bars above and below
      {1024, 768, {224, 0, 576, 768}},  // a tablet turned
      {0, 0, {0, 0, 0, 0}},             // a window not shown yet
  };
  for (const Case& c : cases) {
    const ContentFit fit = fit_content(c.out_w, c.out_h);
    EXPECT_EQ(std::tie(fit.x, fit.y, fit.w, fit.h), std::tie(c.fit.x, c.fit.y, c.fit.w, c.fit.h))
        << c.out_w << "x" << c.out_h;
  }
  // The corners of the content area are the content's corners.
  const ContentFit laptop = fit_content(1366, 768);
  EXPECT_FLOAT_EQ(laptop.to_content(395, 0).x, 0);
  EXPECT_FLOAT_EQ(laptop.to_content(395 + 576, 768).x, 768);
  EXPECT_FLOAT_EQ(laptop.to_content(395 + 576, 768).y, 1024);
}

// At 1366x768 the content is 576x768 from x = 395: the mouse maps through that, and a
// press on a bar is no touch.
TEST(SdlTouchInput, MouseBecomesATouchInContentUnits) {
  SdlTouchInput input;
  EXPECT_FALSE(input.translate(mouse_motion(500, 10), 1366, 768)) << "no touch while hovering";
  auto down = input.translate(mouse_button(SDL_MOUSEBUTTONDOWN, 395 + 288, 384), 1366, 768);
  expect_touch(down, TouchPhase::began, {384, 512}, {384, 512});
  // Followed onto the bar: a swipe keeps its length.
  expect_touch(input.translate(mouse_motion(245, 768), 1366, 768), TouchPhase::moved, {-200, 1024},
               {384, 512});
  EXPECT_FALSE(
      input.translate(mouse_button(SDL_MOUSEBUTTONDOWN, 500, 5, SDL_BUTTON_RIGHT), 1366, 768));
  auto up = input.translate(mouse_button(SDL_MOUSEBUTTONUP, 395 + 576, 0), 1366, 768);
  expect_touch(up, TouchPhase::ended, {768, 0}, {384, 512});
  EXPECT_EQ(up->id, down->id);
  EXPECT_FALSE(input.touch_down());

  auto next = input.translate(mouse_button(SDL_MOUSEBUTTONDOWN, 395 + 48, 72), 1366, 768);
  expect_touch(next, TouchPhase::began, {64, 96}, {64, 96});
  EXPECT_NE(next->id, down->id);
  input.translate(mouse_button(SDL_MOUSEBUTTONUP, 395 + 48, 72), 1366, 768);

  for (int x : {0, 394, 395 + 576, 1365}) {
    EXPECT_FALSE(input.translate(mouse_button(SDL_MOUSEBUTTONDOWN, x, 384), 1366, 768))
        << "a press at x = " << x << " is on a bar";
    EXPECT_FALSE(input.touch_down());
    EXPECT_FALSE(input.translate(mouse_motion(683, 384), 1366, 768));
    EXPECT_FALSE(input.translate(mouse_button(SDL_MOUSEBUTTONUP, 683, 384), 1366, 768));
  }
}

// At 390x844 the content is 390x520 from y = 162.
TEST(SdlTouchInput, FingersAreNormalisedAndOnlyTheFirstCounts) {
  SdlTouchInput input;
  EXPECT_FALSE(input.translate(finger(SDL_FINGERDOWN, 6, 0.5f, 0.1f), 390, 844))
      << "a finger on the bar above";
  EXPECT_FALSE(input.translate(finger(SDL_FINGERUP, 6, 0.5f, 0.1f), 390, 844));
  expect_touch(input.translate(finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f), 390, 844), TouchPhase::began,
               {384, 512}, {384, 512});
  EXPECT_FALSE(input.translate(finger(SDL_FINGERDOWN, 8, 0.1f, 0.3f), 390, 844));
  EXPECT_FALSE(input.translate(finger(SDL_FINGERMOTION, 8, 0.2f, 0.3f), 390, 844));
  // SDL's mouse copy of the finger is not a second touch.
  EXPECT_FALSE(input.translate(
      mouse_button(SDL_MOUSEBUTTONDOWN, 1, 200, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), 390, 844));
  expect_touch(input.translate(finger(SDL_FINGERMOTION, 7, 0.25f, 0.5f), 390, 844),
               TouchPhase::moved, {192, 512}, {384, 512});
  expect_touch(input.translate(finger(SDL_FINGERUP, 7, 0.25f, 162.0f / 844), 390, 844),
               TouchPhase::ended, {192, 0}, {384, 512});
  EXPECT_FALSE(input.translate(finger(SDL_FINGERUP, 8, 0.2f, 0.3f), 390, 844));
}

TEST(SdlTouchInput, LosingFocusCancelsTheTouchWhereItWas) {
  SdlTouchInput input;
  EXPECT_FALSE(input.translate(focus_lost(), 640, 480));
  input.translate(mouse_button(SDL_MOUSEBUTTONDOWN, 320, 240), 640, 480);
  input.translate(mouse_motion(230, 240), 640, 480);  // the content is 360x480 from x = 140
  expect_touch(input.translate(focus_lost(), 640, 480), TouchPhase::cancelled, {192, 512},
               {384, 512});
  EXPECT_FALSE(input.translate(mouse_button(SDL_MOUSEBUTTONUP, 230, 240), 640, 480))
      << "the cancelled touch has no end";
}

}  // namespace
}  // namespace px
