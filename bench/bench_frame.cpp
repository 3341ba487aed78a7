// One frame of a full screen on the software renderer, as the headless driver draws a
// shot: a background, eleven pictures over it (the rows and chrome of a busy screen)
// and a dozen texts. Reports the time per frame and the draw calls it sends.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "platform/backends/headless/headless_backend.h"
#include "platform/backends/sdl/font_library.h"
#include "platform/backends/sdl/sdl_libraries.h"
#include "tests/support/temp_dir.h"

namespace {

// A picture with some detail in it, so that decoding costs what a drawing would.
void write_picture(const std::filesystem::path& file, int w, int h, uint32_t seed) {
  std::filesystem::create_directories(file.parent_path());
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  std::mt19937 random(seed);
  for (int y = 0; y < h; y++) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < w; x++) {
      auto noise = static_cast<Uint8>(random() & 31);
      row[x] = SDL_MapRGBA(s->format, static_cast<Uint8>(x * 255 / w),
                           static_cast<Uint8>(y * 255 / h), static_cast<Uint8>(128 + noise), 255);
    }
  }
  if (file.extension() == ".jpg")
    IMG_SaveJPG(s, file.string().c_str(), 85);
  else
    IMG_SavePNG(s, file.string().c_str());
  SDL_FreeSurface(s);
}

struct Screen {
  Screen() : platform(config(), backend.metrics(), backend.audio()) {
    backend.attach(platform);
    write_picture(dir / "res/bg.jpg", 768, 1024, 1);
    for (int i = 0; i < 11; i++)
      write_picture(dir / ("res/p" + std::to_string(i) + ".png"), 320, 240, 10 + i);
    platform.scenes().register_scene("busy", [this](px::SceneScope& scene) { build(scene); });
    platform.scenes().go_to("busy");
    backend.run_frame(platform);
  }

  px::PlatformConfig config() {
    px::PlatformConfig c;
    c.roots = {dir / "res", dir / "docs", dir / "tmp"};
    return c;
  }

  void build(px::SceneScope& scene) {
    auto& nodes = platform.nodes();
    auto place = [&](std::shared_ptr<px::Node> node, float x, float y) {
      if (!node) return;
      node->x = x;
      node->y = y;
      scene.view().insert(node);
    };
    place(nodes.image("bg.jpg"), 384, 512);
    for (int i = 0; i < 11; i++)
      place(nodes.image("p" + std::to_string(i) + ".png", 230, 170), 130.0f + (i % 3) * 254,
            150.0f + (i / 3) * 230);
    px::TextStyle title;
    title.size = 45;
    title.mode = px::TextMode::embossed;
    place(nodes.text("my packages", title), 384, 60);
    px::TextStyle counts;
    counts.font = "Impact";
    counts.size = 38;
    for (int i = 0; i < 10; i++)
      place(nodes.text(std::to_string(100 + i) + " Likes ", counts), 130.0f + (i % 3) * 254,
            250.0f + (i / 3) * 230);
    px::TextStyle caption;
    caption.font = "Chalkduster";
    caption.size = 36;
    caption.mode = px::TextMode::wrapped;
    caption.wrap_width = 688;
    place(nodes.text("Why do cats purr when they are happy, and why do they sometimes purr "
                     "when they are not?",
                     caption),
          384, 960);
  }

  px::test::TempDir dir;
  px::HeadlessBackend backend;
  px::Platform platform;
};

void BM_FullScreenFrame(benchmark::State& state) {
  Screen screen;
  screen.backend.render(screen.platform);  // pictures and texts into their textures
  for (auto _ : state) screen.backend.render(screen.platform);
  state.counters["draw_calls"] = static_cast<double>(screen.backend.last_draw_calls());
  state.counters["frames_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FullScreenFrame)->Unit(benchmark::kMillisecond);

// The same frame while a counter label changes every frame: one text rendered anew.
void BM_FullScreenFrameChangingText(benchmark::State& state) {
  Screen screen;
  px::TextStyle style;
  style.font = "Impact";
  style.size = 38;
  auto label = screen.platform.nodes().text("0", style);
  label->x = 384;
  label->y = 900;
  screen.platform.scenes().current()->view().insert(label);
  screen.backend.render(screen.platform);
  int n = 0;
  for (auto _ : state) {
    screen.platform.nodes().set_text(*label, std::to_string(++n) + " Downloads ");
    screen.backend.render(screen.platform);
  }
  state.counters["draw_calls"] = static_cast<double>(screen.backend.last_draw_calls());
}
BENCHMARK(BM_FullScreenFrameChangingText)->Unit(benchmark::kMillisecond);

// Laying out and rendering a caption from outside in a chapter-index caption box, by
// the caption's length in bytes: only what the box shows is laid out, so a megabyte
// costs about what a screenful does.
void BM_LongCaptionLayout(benchmark::State& state) {
  px::SdlLibraries libraries;
  px::FontLibrary fonts;
  px::TextStyle style;
  style.font = "Chalkduster";
  style.size = 36;
  style.mode = px::TextMode::wrapped;
  style.wrap_width = 560;
  style.wrap_height = 200;
  std::string caption;
  while (caption.size() < static_cast<size_t>(state.range(0)))
    caption += "Why does the otter hold hands ";
  for (auto _ : state) {
    SDL_Surface* s = fonts.render_white(style, caption);
    benchmark::DoNotOptimize(s);
    SDL_FreeSurface(s);
  }
}
BENCHMARK(BM_LongCaptionLayout)
    ->Arg(100)
    ->Arg(10 << 10)
    ->Arg(100 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
