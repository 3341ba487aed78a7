// Opening and scrolling the chapter index of a downloaded package, 10 questions (the
// floor) and 50,000, on the headless software renderer with real pictures.
//
// Opening: from another screen, the switch that builds the chapter index and its first
// frame drawn, as after the package was installed. Before each opening the captions of
// the first rows are changed, so that they are shaped anew as on a first opening; the
// pictures are the ones already decoded, for both packages alike.
//
// Scrolling: finger drags of 900 units, frame by frame, each frame drawn, through the
// first rows and through rows 45,000 onwards; the longest frame is reported against the
// 33.3 ms a frame may take at 30 frames per second.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include "store/database.h"
#include "store/index_import.h"
#include "tests/support/app_harness.h"
#include "tests/support/recording_canvas.h"

namespace {

using pondrix::test::AppHarness;
using Clock = std::chrono::steady_clock;

constexpr int kDeepRow = 45000;
constexpr int kPicturesPerStretch = 400;  // each scrolled stretch has its pictures

double elapsed_ms(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A downloaded package of `questions` questions, stored as after its install, with the
// chapter-index pictures of the rows the benchmark reaches.
void install_package(AppHarness& h, const std::string& name, int questions) {
  std::vector<pondrix::IndexRecord> records;
  for (int n = 1; n <= questions; ++n) {
    const std::string number = std::to_string(n);
    records.push_back({number, name, "q.png",
                       "Why does question " + number + " keep the reader wondering ?", "1", "1"});
    const bool reached =
        n <= kPicturesPerStretch || (n >= kDeepRow && n < kDeepRow + kPicturesPerStretch);
    if (reached)
      px::test::write_png(
          (h.documents() / (name + "_index") / (name + "_index" + number + ".png")).string(), 160,
          160);
  }
  pondrix::import_index_records(h.platform().files(), name, records);
  h.state().blk_nm = name;
  h.state().block_name_send = name;
}

// New words for the captions of the rows in reach of an opening, as a first opening finds.
void change_first_captions(AppHarness& h, const std::string& name, int round) {
  SQLite::Database db(pondrix::database_path(h.platform().files()), SQLite::OPEN_READWRITE);
  SQLite::Statement change(db,
                           "UPDATE index_que SET que = 'Why, round ' || ? || ', does question ' "
                           "|| id || ' keep the reader wondering ?' WHERE id IN (SELECT id FROM "
                           "index_que WHERE block_nm = ? ORDER BY id LIMIT 20)");
  change.bind(1, round);
  change.bind(2, name);
  change.exec();
}

void BM_OpenChapterIndex(benchmark::State& state) {
  const int questions = static_cast<int>(state.range(0));
  AppHarness h;
  install_package(h, "bench", questions);
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    h.go("flair");
    change_first_captions(h, "bench", ++round);
    state.ResumeTiming();
    h.go("main_index");
    h.backend().render(h.platform());
  }
  state.counters["questions"] = questions;
}
BENCHMARK(BM_OpenChapterIndex)->Arg(10)->Arg(50000)->Unit(benchmark::kMillisecond);

// One drag of a finger from y 980 to y 80 over 200 ms, a frame drawn every 33 ms; the
// longest frame.
double drag_up(AppHarness& h) {
  px::Platform& platform = h.platform();
  double longest = 0;
  auto frame = [&] {
    const auto start = Clock::now();
    h.backend().run_frame(platform);
    h.backend().render(platform);
    longest = std::max(longest, elapsed_ms(start));
  };
  constexpr px::Vec2 kFrom{384, 980}, kTo{384, 80};
  constexpr int kSteps = 6;
  platform.queue_touch({px::TouchPhase::began, kFrom, kFrom, 1});
  frame();
  for (int i = 1; i <= kSteps; ++i) {
    const float f = static_cast<float>(i) / kSteps;
    const px::Vec2 at{kFrom.x, kFrom.y + (kTo.y - kFrom.y) * f};
    platform.queue_touch({px::TouchPhase::moved, at, kFrom, 1});
    frame();
  }
  platform.queue_touch({px::TouchPhase::ended, kTo, kFrom, 1});
  frame();
  return longest;
}

px::ScrollView& list_of(AppHarness& h) {
  return *std::dynamic_pointer_cast<px::ScrollView>(h.find_name("list"));
}

// To row `row` at the top of the view, unmeasured: the list reaches only as far as the
// rows read, a view and more below its view, as the drags find it.
void scroll_to_row(AppHarness& h, int row) {
  px::ScrollView& list = list_of(h);
  const float offset = 200.0f * static_cast<float>(row - 1);
  for (float before = -1; list.scroll_y() != before && list.scroll_y() < offset;) {
    before = list.scroll_y();
    list.scroll_to(std::min(offset, list.max_scroll()));
  }
}

void BM_ScrollChapterIndex(benchmark::State& state) {
  AppHarness h;
  install_package(h, "bench", 50000);
  double longest = 0;
  for (auto _ : state) {
    for (int start_row : {1, kDeepRow}) {
      state.PauseTiming();
      h.go("flair");
      h.go("main_index");
      scroll_to_row(h, start_row);
      state.ResumeTiming();
      // 60 drags: about 270 rows, each made as it comes into reach.
      for (int drag = 0; drag < 60; ++drag) longest = std::max(longest, drag_up(h));
    }
  }
  state.counters["longest_frame_ms"] = longest;
}
BENCHMARK(BM_ScrollChapterIndex)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
