/*
 * Draws a four-colour scene through the real window backend, has ImageMagick capture the window
 * from outside while the loop runs, and compares pixels of that capture with where the letterbox
 * arithmetic puts each part. Scene sizes and most sample points are in content units, 768 by 1024,
 * and are mapped to window pixels only when a point is checked. The yellow picture is written to
 * disk before the scene opens, and the capture is read only after the loop has returned.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/backends/sdl/content_fit.h"
#include "platform/backends/window/window_backend.h"
#include "tests/support/folder_platform.h"
#include "tests/support/temp_dir.h"

namespace px {
namespace {

constexpr Color kRed{255, 0, 0, 255};
constexpr Color kBlue{0, 0, 255, 255};
constexpr Color kGreen{0, 255, 0, 255};
constexpr Color kYellow{255, 255, 0, 255};
constexpr const char* kTitle = "pondrix-window-test";

// The shell's exit status is the answer; the output is discarded to keep the test log quiet.
bool on_path(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Each colour channel may be off by up to 24 and alpha is not compared: (255,24,0) still passes
// for red, (255,25,0) does not.
bool near(Color a, Color b) {
  return std::abs(a.r - b.r) <= 24 && std::abs(a.g - b.g) <= 24 && std::abs(a.b - b.b) <= 24;
}

std::string describe(Color c) {
  return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// Owns the capture as a 32-bit surface. A file that fails to load or convert leaves the pointer
// null, so ok() must hold before w(), h() or at() is called.
class Screenshot {
 public:
  explicit Screenshot(const std::string& file) : surface_(nullptr) {
    if (SDL_Surface* png = IMG_Load(file.c_str())) {
      surface_ = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_FreeSurface(png);
    }
  }
  ~Screenshot() {
    if (surface_) SDL_FreeSurface(surface_);
  }
  bool ok() const { return surface_ != nullptr; }
  int w() const { return surface_->w; }
  int h() const { return surface_->h; }
  Color at(int x, int y) const {
    Color c;
    // The pitch counts bytes and may include padding, so it is divided by 4 to step in whole
    // pixels; x and y must lie inside the picture.
    Uint32 v = static_cast<const Uint32*>(surface_->pixels)[y * surface_->pitch / 4 + x];
    SDL_GetRGBA(v, surface_->format, &c.r, &c.g, &c.b, &c.a);
    return c;
  }

 private:
  SDL_Surface* surface_;
};

// The test scene in content units: a green band over the top eighth, red left half
// and blue right half below it, and a yellow picture in the bottom-right quarter.
void register_scene(Platform& platform) {
  platform.scenes().register_scene("parts", [&platform](SceneScope& scene) {
    auto add = [&](std::shared_ptr<Node> node, float x, float y) {
      node->anchorX = node->anchorY = 0;
      node->x = x;
      node->y = y;
      scene.view().insert(node);
    };
    add(platform.nodes().rect(384, 1024, kRed), 0, 0);
    add(platform.nodes().rect(384, 1024, kBlue), 384, 0);
    // Inserted after the red and blue halves because it has to cover their top 128 units, as the
    // picture covers the lower part of the blue.
    add(platform.nodes().rect(768, 128, kGreen), 0, 0);
    if (auto picture = platform.nodes().image("quarter.png", 384, 512)) add(picture, 384, 512);
  });
}

void write_yellow_picture(const std::filesystem::path& file) {
  std::filesystem::create_directories(file.parent_path());
  // At 96 by 128 the file is a quarter of its node's 384 by 512 in each direction, so it must be
  // enlarged to fill its place.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 96, 128, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 0, 255));
  IMG_SavePNG(s, file.string().c_str());
  SDL_FreeSurface(s);
}

class WindowLetterbox : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(WindowLetterbox, ScreenshotOfTheWindowShowsTheContentInItsProportionsBetweenBars) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "needs an X display: run under xvfb-run";
  if (!on_path("import")) GTEST_SKIP() << "needs ImageMagick's import";

  auto [w, h] = GetParam();
  test::TempDir dir;
  write_yellow_picture(dir / "res/quarter.png");
  // Declared before the platform, which is given its metrics and audio, so that the platform is
  // destroyed first.
  WindowBackend backend(WindowOptions{w, h, kTitle});
  ASSERT_TRUE(backend.ok()) << backend.error();
  Platform platform(test::folder_platform_config(dir), backend.metrics(), backend.audio());
  backend.attach(platform);
  register_scene(platform);
  platform.scenes().go_to("parts");

  // The window has been drawn for a while when the X server is asked for its picture.
  std::string shot = (dir / "window.png").string();
  // Stays -1 if the timer never fires, which fails the check after the run.
  int status = -1;
  // The command finds the window by its title and blocks the callback until the file is written,
  // so the status is settled before run() returns.
  platform.app_timers().after(700, [&] {
    status = std::system(("import -window " + std::string(kTitle) + " " + shot).c_str());
  });
  EXPECT_EQ(backend.run(platform, 1200), 0);
  ASSERT_EQ(status, 0) << "import failed";

  Screenshot s(shot);
  ASSERT_TRUE(s.ok());
  ASSERT_EQ(s.w(), w);
  ASSERT_EQ(s.h(), h);
  // The content keeps its 3:4: one scale for both directions, the smaller ratio.
  const float scale = std::min(w / 768.0f, h / 1024.0f);
  // For 1366x768 the scale is 0.75, giving left 395 and top 0; for 390x844 it is about 0.508,
  // giving left 0 and top 162.
  const float left = (w - 768 * scale) / 2, top = (h - 1024 * scale) / 2;
  auto expect_window = [&](int x, int y, Color want, const std::string& what) {
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    EXPECT_TRUE(near(s.at(x, y), want)) << what << " = window (" << x << "," << y << ") is "
                                        << describe(s.at(x, y)) << ", expected " << describe(want);
  };
  auto expect = [&](float cx, float cy, Color want) {
    expect_window(static_cast<int>(left + cx * scale), static_cast<int>(top + cy * scale), want,
                  "content (" + std::to_string(cx) + "," + std::to_string(cy) + ")");
  };
  // Every corner is the scene ...
  expect(2, 2, kGreen);
  expect(765, 2, kGreen);
  expect(2, 1021, kRed);
  expect(765, 1021, kYellow);
  // ... the edges between the parts sit at their places ...
  expect(376, 600, kRed);
  // These points lie 8 content units either side of a boundary, such as 376 and 392 around 384. At
  // the smallest scale that is still about 4 pixels, clear of blending at the edge.
  expect(392, 400, kBlue);
  expect(200, 120, kGreen);
  expect(200, 136, kRed);
  expect(600, 504, kBlue);
  expect(600, 520, kYellow);
  expect(376, 900, kRed);
  expect(392, 900, kYellow);
  // ... and beside the content, where the window is wider or taller, the backdrop.
  if (left >= 4) {
    // Bars thinner than 4 pixels are not sampled; the 576x768 window has none, so it skips both
    // blocks.
    expect_window(1, h / 2, kBackdrop, "the left bar");
    expect_window(w - 2, h / 2, kBackdrop, "the right bar");
  }
  if (top >= 4) {
    expect_window(w / 2, 1, kBackdrop, "the top bar");
    expect_window(w / 2, h - 2, kBackdrop, "the bottom bar");
  }
}

// A laptop's screen, a phone's, and a window of the content's shape but smaller.
INSTANTIATE_TEST_SUITE_P(Sizes, WindowLetterbox,
                         ::testing::Values(std::make_pair(1366, 768), std::make_pair(390, 844),
                                           std::make_pair(576, 768)),
                         [](const ::testing::TestParamInfo<std::pair<int, int>>& size) {
                           // Test names may not contain punctuation, hence a plain "x", as in
                           // 1366x768.
                           return std::to_string(size.param.first) + "x" +
                                  std::to_string(size.param.second);
                         });

}  // namespace
}  // namespace px
