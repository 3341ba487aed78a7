// Building the chapter index: reading the package's captions from the database and
// making one row of nodes per question (background, caption, picture). The figure per
// row shows whether a long package costs more than its length.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "reading/main_index.h"
#include "store/index_import.h"
#include "tests/support/app_harness.h"
#include "tests/support/recording_canvas.h"

namespace {

using pondrix::test::AppHarness;

// A downloaded package of `questions` questions, stored and unpacked as after install.
void install_package(AppHarness& h, const std::string& name, int questions) {
  std::vector<pondrix::IndexRecord> records;
  for (int n = 1; n <= questions; ++n) {
    const std::string number = std::to_string(n);
    records.push_back({number, name, "q.png",
                       "Why does question " + number + " keep the reader wondering ?", "1", "1"});
    px::test::write_png(
        (h.documents() / (name + "_index") / (name + "_index" + number + ".png")).string(), 160,
        160);
  }
  pondrix::import_index_records(h.platform().files(), name, records);
}

void build_chapter_index(benchmark::State& state, AppHarness& h, int rows) {
  for (auto _ : state) {
    px::SceneScope scene("main_index", h.platform().clock(), h.platform().scenes());
    pondrix::main_index(h.app(), scene);
    benchmark::DoNotOptimize(scene.view().children().size());
  }
  state.counters["rows"] = rows;
  state.counters["per_row"] = benchmark::Counter(
      rows, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_DownloadedChapterIndex(benchmark::State& state) {
  const int questions = static_cast<int>(state.range(0));
  AppHarness h;
  install_package(h, "bench", questions);
  h.state().blk_nm = "bench";
  h.state().block_name_send = "bench";
  build_chapter_index(state, h, questions);
}
BENCHMARK(BM_DownloadedChapterIndex)->Arg(11)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_BuiltinChapterIndex(benchmark::State& state) {
  AppHarness h;
  h.state().blk_nm = "2013free";
  build_chapter_index(state, h, 11);
}
BENCHMARK(BM_BuiltinChapterIndex)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
