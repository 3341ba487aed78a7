// The frames of the packages screen's refresh against a service that sends its whole
// catalogue in one reply (30 and 300 packages of 150 kB pictures: about 6 and 60 MB),
// on the headless software renderer with its real pictures: from the screen's entry,
// frame after frame on the real clock, until the rows are listed. Reported per
// catalogue: the longest frame (the one that read the most of the reply, or built the
// rows), the frames it took, and the rows listed. The reply is read as it arrives, a
// frame's share at a time, so no frame holds the whole of it.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

#include "tests/support/app_harness.h"
#include "tests/support/catalogue_service.h"
#include "tests/support/fault_server.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_CatalogueRefreshFrames(benchmark::State& state) {
  px::test::FaultServer server;
  server.on("/probe", px::test::FaultReply(200, "<html>online</html>"));
  server.on("/get_count_like_downloads.php", px::test::FaultReply(200, "no data"));
  server.on("/get_block.php", px::test::catalogue_service(state.range(0), px::test::kEveryRecord,
                                                          px::test::picture_base64(150000)));
  pondrix::Settings settings = pondrix::Settings::from_build();
  settings.service_url = server.url("/");
  settings.probe_url = server.url("/probe");

  double longest_ms = 0, frames = 0, rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    pondrix::test::AppHarness h({.settings = settings, .day = 12});
    state.ResumeTiming();
    h.go("index_menu2");
    double run_longest = 0, run_frames = 0;
    while (h.platform().busy() || h.platform().scenes().sliding()) {
      const auto start = Clock::now();
      h.backend().run_frame(h.platform());
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      run_longest = std::max(run_longest, ms);
      ++run_frames;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the network's turn
    }
    longest_ms = std::max(longest_ms, run_longest);
    frames = run_frames;
    rows = h.state().block_count.value_or(0);
  }
  state.counters["longest_frame_ms"] = longest_ms;
  state.counters["frames"] = frames;
  state.counters["rows"] = rows;
}

}  // namespace

BENCHMARK(BM_CatalogueRefreshFrames)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
