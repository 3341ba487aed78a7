#include <gtest/gtest.h>

#include "platform/backends/window/window_backend.h"
#include "tests/support/folder_platform.h"
#include "tests/support/temp_dir.h"

#include <SDL.h>

namespace px {
namespace {

SDL_Event mouse(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.x = x;
  e.button.y = y;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  return e;
}

// Under the dummy video driver: the loop runs frames on the real clock, turns the
// mouse into touches in content units and stops when the window closes.
TEST(SdlWindowBackend, RunsFramesAndDeliversTheMouseAsTouches) {
  test::TempDir dir;
  WindowBackend backend(WindowOptions{640, 480, "Pondrix test"});
  ASSERT_TRUE(backend.ok()) << backend.error();
  Platform platform(test::folder_platform_config(dir), backend.metrics(), backend.audio());
  backend.attach(platform);

  std::vector<TouchEvent> touches;
  platform.scenes().register_scene("pad", [&](SceneScope& scene) {
    auto pad = platform.nodes().rect(768, 1024, {20, 20, 20, 255});
    pad->anchorX = pad->anchorY = 0;
    pad->on_touch = [&](const TouchEvent& e) {
      touches.push_back(e);
      return true;
    };
    scene.view().insert(pad);
  });
  platform.scenes().go_to("pad");
  int frames = 0;
  std::function<void()> count = [&] {
    frames++;
    platform.app_timers().after(1, count);
  };
  platform.app_timers().after(0, count);

  // Clicked once the scene is up; the loop picks the events up before the next frame. The
  // content is 360x480 from x = 140 in the window; a click on a bar is no touch.
  platform.app_timers().after(100, [] {
    SDL_Event bar = mouse(SDL_MOUSEBUTTONDOWN, 70, 120), bar_up = mouse(SDL_MOUSEBUTTONUP, 70, 120);
    SDL_Event down = mouse(SDL_MOUSEBUTTONDOWN, 320, 120), up = mouse(SDL_MOUSEBUTTONUP, 410, 360);
    SDL_PushEvent(&bar);
    SDL_PushEvent(&bar_up);
    SDL_PushEvent(&down);
    SDL_PushEvent(&up);
  });
  EXPECT_EQ(backend.run(platform, 500), 0);
  EXPECT_GE(frames, 4);
  EXPECT_LE(frames, 16) << "never more than 30 frames a second";
  ASSERT_EQ(touches.size(), 2u);
  EXPECT_EQ(touches[0].phase, TouchPhase::began);
  EXPECT_FLOAT_EQ(touches[0].pos.x, 384);
  EXPECT_FLOAT_EQ(touches[0].pos.y, 256);
  EXPECT_EQ(touches[1].phase, TouchPhase::ended);
  EXPECT_FLOAT_EQ(touches[1].pos.x, 576);
  EXPECT_FLOAT_EQ(touches[1].pos.y, 768);

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  auto start = SDL_GetTicks64();
  EXPECT_EQ(backend.run(platform, 60000), 0);
  EXPECT_LT(SDL_GetTicks64() - start, 30000u) << "closing the window ends the loop";
}

}  // namespace
}  // namespace px
