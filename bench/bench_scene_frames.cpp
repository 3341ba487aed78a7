// A frame of every scene of the app on the headless software renderer, each scene
// opened as a reader reaches it (the built-in package's first question for the reading
// scenes) with its content service a local server. Per scene: the time of a frame once
// its pictures are textures, the first frame (pictures decoded and uploaded), the draw
// calls, and what is left of the 33.3 ms a frame may take at 30 frames per second.
// With BENCH_SHOTS_DIR set, each measured frame is also written there as a PNG.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "tests/support/app_harness.h"
#include "tests/support/fault_server.h"

namespace {

using pondrix::test::AppHarness;
using Clock = std::chrono::steady_clock;

constexpr double kFrameBudgetMs = 1000.0 / 30;

std::string open_questions() {
  std::string body = "[";
  for (int id = 1; id <= 6; ++id)
    body += (id > 1 ? "," : "") + std::string("{\"id\":\"") + std::to_string(id) +
            "\",\"question\":\"Why do penguins not fly, and why do they swim ? (" +
            std::to_string(id) + ")\",\"status\":\"Active\"}";
  return body + "]";
}

// The app with a content service that answers every request the scenes make; the
// download scene's archive never finishes arriving, so that scene stays on screen.
struct ScenesApp {
  ScenesApp() : h(options()) {
    server.on("/probe", px::test::FaultReply(200, "<html>online</html>"));
    server.on("/get_count_like_downloads.php", px::test::FaultReply(200, "no data"));
    server.on("/get_block.php", px::test::FaultReply(200, "no data"));
    server.on("/get_questions.php", px::test::FaultReply(200, open_questions()));
    server.on("/bench/bench_index.zip", px::test::FaultReply(200, "PK").never_ending());
  }

  pondrix::test::HarnessOptions options() {
    pondrix::Settings settings = pondrix::Settings::from_build();
    settings.service_url = server.url("/");
    settings.probe_url = server.url("/probe");
    return {.settings = settings};
  }

  px::test::FaultServer server;  // made first, stopped last
  AppHarness h;
};

void open_chapter_index(AppHarness& h) {
  h.state().blk_nm = "2013free";
  h.state().block_name_send = "2013free";
  h.go("main_index", px::Slide::from_right);
}

void open_question_page(AppHarness& h) {
  open_chapter_index(h);
  h.tap(384, 183);
  h.advance(200);
  h.settle();
}

void open_pondrix_pager(AppHarness& h) {
  open_question_page(h);
  h.advance(4000);
  h.settle();
  h.advance(1000);  // the clouds have flown in
}

void open_truth_banner(AppHarness& h) {
  open_pondrix_pager(h);
  for (int page = 0; page < 12 && h.scene() == "quespage"; ++page) {
    h.tap(121, 884);
    h.advance(1000);
  }
  h.settle();
}

void open_truth_page(AppHarness& h) {
  open_truth_banner(h);
  h.advance(3400);
  h.settle();
}

struct SceneCase {
  const char* scene;
  std::function<void(AppHarness&)> open;
};

const SceneCase kScenes[] = {
    {"flair", [](AppHarness& h) { h.advance(3500); }},  // the first artwork enlarged
    {"index_menu2",
     [](AppHarness& h) {
       h.go("index_menu2", px::Slide::from_right);
       h.settle();
     }},
    {"main_index", open_chapter_index},
    {"page1st", open_question_page},
    {"quespage", open_pondrix_pager},
    {"truth_disp", open_truth_banner},
    {"truthpage2", open_truth_page},
    {"pdx_contest_form", [](AppHarness& h) { h.go("pdx_contest_form", px::Slide::from_right); }},
    {"web_view_load",
     [](AppHarness& h) {
       h.go("web_view_load", px::Slide::from_right);
       h.settle();
     }},
    {"info_page", [](AppHarness& h) { h.go("info_page", px::Slide::from_right); }},
    {"new_index",
     [](AppHarness& h) {
       h.state().block_name_send = "bench";
       h.state().go_from = pondrix::GoFrom::install_package;
       h.platform().native().set_activity_indicator(true);
       h.go("new_index", px::Slide::from_right);
     }},
};

double elapsed_ms(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

void BM_SceneFrame(benchmark::State& state, const SceneCase& scene) {
  ScenesApp app;
  AppHarness& h = app.h;
  scene.open(h);
  if (h.scene() != scene.scene) {
    state.SkipWithError(("the flow ended on " + h.scene()).c_str());
    return;
  }
  const auto first = Clock::now();
  h.backend().render(h.platform());
  const double first_ms = elapsed_ms(first);

  const auto start = Clock::now();
  for (auto _ : state) h.backend().render(h.platform());
  const double frame_ms = elapsed_ms(start) / static_cast<double>(state.iterations());

  state.counters["draw_calls"] = static_cast<double>(h.backend().last_draw_calls());
  state.counters["first_frame_ms"] = first_ms;
  state.counters["frame_ms"] = frame_ms;
  state.counters["budget_left_ms"] = kFrameBudgetMs - frame_ms;
  // A picture of each frame measured, to see that it shows the scene as a reader does.
  if (const char* dir = std::getenv("BENCH_SHOTS_DIR"))
    h.backend().shot(h.platform(), std::string(dir) + "/" + scene.scene + ".png");
}

}  // namespace

int main(int argc, char** argv) {
  for (const SceneCase& scene : kScenes)
    benchmark::RegisterBenchmark((std::string("BM_SceneFrame/") + scene.scene).c_str(),
                                 BM_SceneFrame, scene)
        ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
