// Building the packages screen with 2, 20 and 200 listed packages, each with a picture
// of the size the service sends (a PNG of about 90 kB, 120,000 Base64 characters).
// The screen's own cost is mostly read_blk_count: reading the rows, decoding every
// picture and writing it out. Its floor is a bare loop that decodes the same Base64
// texts and writes the same bytes to the same files, with nothing else around it.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/base64.h"
#include "shell/db_load.h"
#include "store/package_catalogue.h"
#include "tests/support/app_harness.h"
#include "tests/support/recording_canvas.h"
#include "tests/support/temp_dir.h"

namespace {

using pondrix::test::AppHarness;

constexpr uint32_t kPictureSide = 300;  // greyscale, stored: about 90 kB

std::string picture_base64(uint32_t side) {
  px::test::TempDir dir;
  px::test::write_png((dir / "p.png").string(), side, side);
  std::ifstream in(dir / "p.png", std::ios::binary);
  return px::encode_base64(std::string(std::istreambuf_iterator<char>(in), {}));
}

// The two seed packages and `packages - 2` more from the catalogue, all listed, each
// picture a little different so that no two files are alike.
std::vector<std::string> list_packages(AppHarness& h, int packages) {
  std::vector<std::string> pictures;
  for (int id = 3; id <= packages; ++id) {
    pictures.push_back(picture_base64(kPictureSide + static_cast<uint32_t>(id % 7)));
    pondrix::insert_catalogue_package(
        h.platform().files(),
        {std::to_string(id), "package" + std::to_string(id), pictures.back(), "3", "4", "1"});
  }
  return pictures;
}

void per_package(benchmark::State& state, int packages) {
  state.counters["packages"] = packages;
  state.counters["per_package"] = benchmark::Counter(
      packages, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The whole screen as the reader meets it on a second visit of the day: no refresh.
void BM_PackagesScreen(benchmark::State& state) {
  const int packages = static_cast<int>(state.range(0));
  AppHarness h({.day = 5});
  list_packages(h, packages);
  h.state().store_date = "05";
  px::SceneManager& scenes = h.platform().scenes();
  for (auto _ : state) {
    scenes.go_to("index_menu2");
    scenes.apply_pending();  // builds the screen, as the frame loop would
    benchmark::DoNotOptimize(scenes.current()->view().children().size());
  }
  per_package(state, packages);
}
BENCHMARK(BM_PackagesScreen)->Arg(2)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

// read_blk_count on its own: select, decode, write (or find the file unchanged).
void BM_ReadBlkCount(benchmark::State& state) {
  const int packages = static_cast<int>(state.range(0));
  AppHarness h;
  list_packages(h, packages);
  pondrix::db_load store(h.platform().files(), h.state());
  for (auto _ : state) {
    store.read_blk_count();
    benchmark::DoNotOptimize(h.state().block_count);
  }
  per_package(state, packages);
}
BENCHMARK(BM_ReadBlkCount)->Arg(2)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

// The floor: decode the same texts and write the bytes with stdio, every time.
void BM_DecodeAndWriteFloor(benchmark::State& state) {
  const int packages = static_cast<int>(state.range(0));
  AppHarness h;
  std::vector<std::string> pictures = list_packages(h, packages);
  for (const std::string seed : {"seed/2013free.b64", "seed/pdx_comp.b64"})
    pictures.push_back(h.platform().files().read(px::Root::resources, seed).value_or(""));
  px::test::TempDir out;
  for (auto _ : state) {
    int n = 1;
    for (const std::string& text : pictures) {
      const auto bytes = px::decode_base64(text);
      if (!bytes) continue;
      const std::string file = (out / ("block" + std::to_string(n++) + ".png")).string();
      std::FILE* f = std::fopen(file.c_str(), "wb");
      std::fwrite(bytes->data(), 1, bytes->size(), f);
      std::fclose(f);
    }
  }
  per_package(state, packages);
}
BENCHMARK(BM_DecodeAndWriteFloor)->Arg(2)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
