// The packages screen's listing (read_blk_count) with 2, 200 and 2,000 packages, each
// with a picture of the size the service sends (a PNG of about 90 kB, 120,000 Base64
// characters), on its first visit after new packages (no picture written yet) and on a
// repeat visit (every picture already written from the same rows).
//
// The floor of the first visit does the same work with nothing around it: it opens the
// same database with the sqlite3 C API, reads the same Base64 texts in the same order,
// decodes them with the same decoder and writes each picture the way the app does (a
// temporary file renamed over the target, no flush), then closes the database. A
// repeat visit is judged against the first: it should cost a small part of it.
//
// Every case checks its work: all packages listed, every picture file holding its
// package's bytes; a case that finds otherwise fails rather than report a time.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/replacing_write.h"
#include "platform/base64.h"
#include "shell/db_load.h"
#include "store/database.h"
#include "store/package_catalogue.h"
#include "tests/support/app_harness.h"
#include "tests/support/recording_canvas.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using pondrix::test::AppHarness;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kPictureSide = 300;  // greyscale, stored: about 90 kB

std::string file_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string picture_base64(uint32_t side) {
  px::test::TempDir dir;
  px::test::write_png((dir / "p.png").string(), side, side);
  return px::encode_base64(file_bytes(dir / "p.png"));
}

// An app with the two seed packages and `packages - 2` more from the catalogue, all
// listed, each picture a little different; made once per size and kept, as making
// 2,000 takes longer than listing them.
struct Listing {
  explicit Listing(int packages) : store(h.platform().files(), h.state()) {
    std::map<uint32_t, std::string> pictures;
    for (int id = 3; id <= packages; ++id) {
      const uint32_t side = kPictureSide + static_cast<uint32_t>(id % 7);
      if (!pictures.count(side)) pictures[side] = picture_base64(side);
      pondrix::insert_catalogue_package(
          h.platform().files(),
          {std::to_string(id), "package" + std::to_string(id), pictures[side], "3", "4", "1"});
    }
    documents = h.platform().files().roots().documents;
    database = pondrix::database_path(h.platform().files()).string();
  }

  // Forgets every picture written, as before the first visit after new packages.
  void remove_pictures(const fs::path& folder) const {
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("block", 0) == 0) fs::remove(entry.path());
    }
  }

  AppHarness h;
  pondrix::db_load store;
  fs::path documents;
  std::string database;
  px::test::TempDir floor_out;
};

Listing& listing(int packages) {
  static std::map<int, std::unique_ptr<Listing>> made;
  auto& slot = made[packages];
  if (!slot) slot = std::make_unique<Listing>(packages);
  return *slot;
}

// The texts in listing order, straight from the database, to check pictures against.
std::vector<std::string> stored_texts(const std::string& database) {
  std::vector<std::string> texts;
  sqlite3* db = nullptr;
  sqlite3_stmt* rows = nullptr;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "SELECT img FROM block WHERE active = 1 AND img <> '' ORDER BY id", -1,
                         &rows, nullptr) == SQLITE_OK) {
    while (sqlite3_step(rows) == SQLITE_ROW)
      texts.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0)),
                         static_cast<size_t>(sqlite3_column_bytes(rows, 0)));
  }
  sqlite3_finalize(rows);
  sqlite3_close(db);
  return texts;
}

// Every picture 1..N holds the decoded text of listed package N.
bool pictures_match(const fs::path& folder, const std::string& database, int packages) {
  const auto texts = stored_texts(database);
  if (static_cast<int>(texts.size()) != packages) return false;
  for (size_t i = 0; i < texts.size(); ++i) {
    const auto png = px::decode_base64(texts[i]);
    if (!png || file_bytes(folder / ("block" + std::to_string(i + 1) + ".png")) != *png)
      return false;
  }
  return true;
}

bool listed_all(Listing& l, int packages) {
  return l.h.state().block_count == packages && pictures_match(l.documents, l.database, packages);
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The first visit after new packages: no picture on disk yet.
void BM_FirstVisit(benchmark::State& state) {
  const int packages = static_cast<int>(state.range(0));
  Listing& l = listing(packages);
  for (auto _ : state) {
    l.remove_pictures(l.documents);
    l.h.state().block_count = 0;
    const auto start = Clock::now();
    l.store.read_blk_count();
    state.SetIterationTime(seconds_since(start));
  }
  if (!listed_all(l, packages)) state.SkipWithError("the listing did not write every picture");
}

// A repeat visit: the rows and pictures as the last visit left them.
void BM_RepeatVisit(benchmark::State& state) {
  const int packages = static_cast<int>(state.range(0));
  Listing& l = listing(packages);
  l.store.read_blk_count();
  for (auto _ : state) {
    l.h.state().block_count = 0;
    const auto start = Clock::now();
    l.store.read_blk_count();
    state.SetIterationTime(seconds_since(start));
  }
  if (!listed_all(l, packages)) state.SkipWithError("the listing lost a picture");
}

// The floor of a first visit: read, decode and write every picture, nothing else.
int floor_listing(const std::string& database, const fs::path& out) {
  sqlite3* db = nullptr;
  sqlite3_stmt* rows = nullptr;
  int n = 0;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "SELECT img FROM block WHERE active = 1 ORDER BY id", -1, &rows,
                         nullptr) == SQLITE_OK) {
    while (sqlite3_step(rows) == SQLITE_ROW) {
      const std::string_view text(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0)),
                                  static_cast<size_t>(sqlite3_column_bytes(rows, 0)));
      if (text.empty()) continue;
      const auto png = px::decode_base64(text);
      if (png && bench::write_replacing(out / ("block" + std::to_string(n + 1) + ".png"), *png))
        ++n;
    }
  }
  sqlite3_finalize(rows);
  sqlite3_close(db);
  return n;
}

void BM_FirstVisitFloor(benchmark::State& state) {
  const int packages = static_cast<int>(state.range(0));
  Listing& l = listing(packages);
  const fs::path out = l.floor_out.path();
  for (auto _ : state) {
    l.remove_pictures(out);
    const auto start = Clock::now();
    const int written = floor_listing(l.database, out);
    state.SetIterationTime(seconds_since(start));
    if (written != packages) state.SkipWithError("the floor did not write every picture");
  }
  if (!pictures_match(out, l.database, packages))
    state.SkipWithError("the floor's pictures differ from the database");
}

// The whole screen as the reader meets it on a second visit of the day: no refresh.
void BM_PackagesScreen(benchmark::State& state) {
  const int packages = static_cast<int>(state.range(0));
  Listing& l = listing(packages);
  l.h.state().store_date = l.h.state().store_date.empty() ? "05" : l.h.state().store_date;
  px::SceneManager& scenes = l.h.platform().scenes();
  for (auto _ : state) {
    scenes.go_to("index_menu2");
    scenes.apply_pending();  // builds the screen, as the frame loop would
    benchmark::DoNotOptimize(scenes.current()->view().children().size());
  }
}

void sizes(benchmark::internal::Benchmark* b) {
  b->Arg(2)->Arg(200)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_FirstVisit)->Apply(sizes);
BENCHMARK(BM_RepeatVisit)->Apply(sizes);
BENCHMARK(BM_FirstVisitFloor)->Apply(sizes);
BENCHMARK(BM_PackagesScreen)->Arg(2)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
