// HTTP round trips on loopback through the frame-pumped client, against the test
// fault server: what one chained request of the packages screen or the download
// scene costs before the network itself.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <thread>

#include "platform/http_client.h"
#include "tests/support/fault_server.h"

namespace {

namespace fs = std::filesystem;

// The frame loop pumps without waiting; here it spins so that the figure is the
// round trip itself and not a frame period.
template <typename Done>
void pump_until(px::HttpClient& client, Done done) {
  while (!done()) {
    client.pump();
    std::this_thread::yield();
  }
}

void BM_GetRoundTrip(benchmark::State& state) {
  px::test::FaultServer server;
  server.on("/get_count_like_downloads.php",
            px::test::FaultReply(200, R"([{"id_name":"2013free","like":"3","download":"9"}])"));
  const px::FrameClock clock;
  px::HttpClient client(fs::temp_directory_path().string(), clock);
  const std::string url = server.url("/get_count_like_downloads.php");
  for (auto _ : state) {
    bool done = false;
    client.get(url, [&](const px::HttpReply& r) {
      done = true;
      if (r.is_error) state.SkipWithError(r.error.c_str());
    });
    pump_until(client, [&] { return done; });
    client.take_log();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetRoundTrip)->UseRealTime();

void BM_GetConcurrent(benchmark::State& state) {
  px::test::FaultServer server;
  server.on("/get_questions.php", px::test::FaultReply(200, "no data"));
  const px::FrameClock clock;
  px::HttpClient client(fs::temp_directory_path().string(), clock);
  const std::string url = server.url("/get_questions.php?count=0");
  const auto parallel = static_cast<int>(state.range(0));
  for (auto _ : state) {
    int left = parallel;
    for (int i = 0; i < parallel; ++i) client.get(url, [&](const px::HttpReply&) { --left; });
    pump_until(client, [&] { return left == 0; });
    client.take_log();
  }
  state.SetItemsProcessed(state.iterations() * parallel);
}
BENCHMARK(BM_GetConcurrent)->Arg(8)->UseRealTime();

void BM_Download(benchmark::State& state) {
  const auto size = static_cast<size_t>(state.range(0));
  px::test::FaultServer server;
  server.on("/pkg/pkg_pdx1.zip", px::test::FaultReply(200, std::string(size, 'z')));
  const px::FrameClock clock;
  const fs::path dir = fs::temp_directory_path();
  px::HttpClient client(dir.string(), clock);
  const std::string url = server.url("/pkg/pkg_pdx1.zip");
  for (auto _ : state) {
    bool done = false;
    client.download(url, "pondrix_bench_pdx1.zip", [&](const px::DownloadEvent& e) {
      if (e.phase != px::DownloadPhase::ended) return;
      done = true;
      if (e.is_error) state.SkipWithError(e.error.c_str());
    });
    pump_until(client, [&] { return done; });
    client.take_log();
  }
  fs::remove(dir / "pondrix_bench_pdx1.zip");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_Download)->Arg(1 << 20)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
