// Frames of the reading screens on the software renderer, as the headless driver
// draws them, with the app's own pictures: the pondrix pager while its clouds fly in
// (every frame moves two 500x200 clouds over the 718x824 pondrix and the footer), and
// the truth page scrolling its 768x3000 picture. Each iteration is one whole frame:
// input, timers and transitions, then drawing. Reports the time per frame and the
// draw calls it sends.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/nodes.h"
#include "platform/scene_manager.h"
#include "tests/support/app_harness.h"

namespace {

using pondrix::test::AppHarness;

constexpr const char* kQuestionFolder = "Free Ch Img/Zebra/";
constexpr int kFlyInFrames = 30;  // 1000 ms at 30 frames a second

void open_builtin(AppHarness& h, const char* scene) {
  h.state().blk_nm = "2013free";
  h.state().sel_dr_nm = kQuestionFolder;
  h.state().scr_coun = 1;
  h.go(scene);
}

void frame(AppHarness& h) {
  h.backend().run_frame(h.platform());
  h.backend().render(h.platform());
}

void report_draw_calls(benchmark::State& state, AppHarness& h) {
  state.counters["draw_calls"] = static_cast<double>(h.backend().last_draw_calls());
}

void BM_PagerFrameDuringCloudFlyIn(benchmark::State& state) {
  AppHarness h;
  open_builtin(h, "quespage");
  frame(h);  // the pictures are decoded once, on the first frame that draws them
  int frames_left = kFlyInFrames;
  for (auto _ : state) {
    if (frames_left == 0) {
      // The clouds have landed: a fresh pager starts them again from their edges.
      state.PauseTiming();
      open_builtin(h, "quespage");
      frames_left = kFlyInFrames;
      state.ResumeTiming();
    }
    frame(h);
    --frames_left;
  }
  report_draw_calls(state, h);
}
BENCHMARK(BM_PagerFrameDuringCloudFlyIn)->Unit(benchmark::kMillisecond);

void BM_TruthPageScrollFrame(benchmark::State& state) {
  AppHarness h;
  open_builtin(h, "truthpage2");
  auto* area = dynamic_cast<px::ScrollView*>(h.find_name("truth_scroll").get());
  if (!area || !h.find_name("truth_image")) {
    state.SkipWithError("the truth page shows no truth picture");
    return;
  }
  frame(h);
  const float step = 25;  // a steady finger: 750 units a second
  float offset = 0;
  for (auto _ : state) {
    offset = offset + step > area->max_scroll() ? 0 : offset + step;
    area->scroll_to(offset);
    frame(h);
  }
  report_draw_calls(state, h);
}
BENCHMARK(BM_TruthPageScrollFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
