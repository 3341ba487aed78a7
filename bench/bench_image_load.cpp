// Pictures from disk to the screen: the first drawing of a picture (decode and
// texture upload) against drawing it from the texture cache, and the size lookup
// that every image node makes when it is built (header read against cached).
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "platform/backends/sdl/sdl_metrics.h"
#include "tests/platform/test_sdl_support.h"
#include "tests/support/temp_dir.h"

namespace {

// Red follows x and green follows y, each wrapping at 256 (x = 300 gives 44), while blue is noise
// from 0 to 63. The fixed seed gives the same pixels on every run, so timings stay comparable.
void write_detailed(const std::filesystem::path& file, int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  std::mt19937 random(7);
  for (int y = 0; y < h; y++) {
    // Pitch is the row length in bytes and may include padding, so the offset is added to a byte
    // pointer before the cast to pixels.
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < w; x++)
      row[x] = SDL_MapRGBA(s->format, static_cast<Uint8>(x), static_cast<Uint8>(y),
                           static_cast<Uint8>(random() & 63), 255);
  }
  if (file.extension() == ".jpg")
    IMG_SaveJPG(s, file.string().c_str(), 85);
  else
    IMG_SavePNG(s, file.string().c_str());
  SDL_FreeSurface(s);
}

struct Pictures {
  Pictures() {
    write_detailed(dir / "page.jpg", 768, 1024);
    write_detailed(dir / "page.png", 768, 1024);
    write_detailed(dir / "truth.png", 768, 5000);
  }
  std::string path(int which) const {
    // The order must match the labels in label() and the Arg values of the benchmarks; which must
    // be 0 to 2.
    static const char* names[] = {"page.jpg", "page.png", "truth.png"};
    return (dir / names[which]).string();
  }
  px::test::TempDir dir;
};

// The first call writes the three files and later calls reuse them. Each benchmark calls this
// before its loop, so the writing is not timed.
Pictures& pictures() {
  static Pictures p;
  return p;
}

const char* label(int which) {
  static const char* labels[] = {"768x1024 jpg", "768x1024 png", "768x5000 png"};
  return labels[which];
}

void draw_once(px::test::RenderTarget& target, const std::string& file) {
  target.begin();
  // The target rectangle is the same for every picture, so the 768x5000 one is squeezed into it,
  // yet has 3,840,000 pixels to decode against 786,432.
  target.canvas().draw_image(file, {0, 0, 768, 1024}, 1);
  target.end();
}

void BM_ImageDrawCold(benchmark::State& state) {
  const std::string file = pictures().path(static_cast<int>(state.range(0)));
  px::test::RenderTarget target;
  for (auto _ : state) {
    // Without this only the first iteration would decode and upload. It runs inside the timed
    // loop, so its own cost counts too.
    target.canvas().drop_textures();
    draw_once(target, file);
  }
  state.SetLabel(label(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_ImageDrawCold)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_ImageDrawCached(benchmark::State& state) {
  const std::string file = pictures().path(static_cast<int>(state.range(0)));
  px::test::RenderTarget target;
  // This untimed draw fills the texture cache before measuring starts.
  draw_once(target, file);
  for (auto _ : state) draw_once(target, file);
  state.SetLabel(label(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_ImageDrawCached)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_ImageSizeCold(benchmark::State& state) {
  const std::string file = pictures().path(static_cast<int>(state.range(0)));
  px::FontLibrary fonts;
  for (auto _ : state) {
    // A new object per iteration starts with no remembered size; building and destroying it is
    // part of the time.
    px::SdlMetrics metrics(fonts);
    px::Size size;
    benchmark::DoNotOptimize(metrics.image_size(file, size));
  }
  state.SetLabel(label(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_ImageSizeCold)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ImageSizeCached(benchmark::State& state) {
  const std::string file = pictures().path(0);
  px::FontLibrary fonts;
  px::SdlMetrics metrics(fonts);
  px::Size size;
  // The first lookup reads the header here, outside the loop.
  metrics.image_size(file, size);
  for (auto _ : state) benchmark::DoNotOptimize(metrics.image_size(file, size));
}
BENCHMARK(BM_ImageSizeCached)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
