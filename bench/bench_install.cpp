// Installing a package of 50 questions as the download scene does it: the index
// archive fetched from a server on 127.0.0.1, unpacked into the documents directory,
// its CSV imported in one transaction and the chapter index opened. Beside it the two
// parts on their own: the CSV import (rows per second, one transaction) and the
// extraction (bytes per second). bench/extract_vs_unzip.sh sets PONDRIX_BENCH_ARCHIVE
// to time the extraction of its own archive against `unzip`.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "content/index_csv.h"
#include "platform/zip_extraction.h"
#include "store/database.h"
#include "store/index_import.h"
#include "store/install_marks.h"
#include "store/package_catalogue.h"
#include "tests/support/app_harness.h"
#include "tests/support/fault_server.h"
#include "tests/support/recording_canvas.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_builder.h"

namespace {

namespace fs = std::filesystem;
using pondrix::test::AppHarness;

constexpr int kQuestions = 50;
constexpr const char* kPackage = "bench";

std::string read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string index_csv(int questions) {
  std::string csv;
  for (int n = 1; n <= questions; ++n) {
    const std::string number = std::to_string(n);
    csv += number + "|" + kPackage + "|q" + number +
           ".png|Why do zebras have stripes000 and why are they black and white? (" + number +
           ")|1|1\n";
  }
  return csv;
}

// The index archive of a package of `questions` questions: the CSV and one 160x160
// chapter-index picture per question.
std::string index_archive(int questions) {
  px::test::TempDir dir;
  const std::string picture = (dir / "p.png").string();
  px::test::write_png(picture, 160, 160);
  const std::string png = read_bytes(picture);
  const std::string folder = std::string(kPackage) + "_index/";
  std::vector<px::test::ZipEntry> entries = {
      px::test::dir_entry(folder),
      px::test::file_entry(folder + kPackage + "_index.csv", index_csv(questions))};
  for (int n = 1; n <= questions; ++n)
    entries.push_back(
        px::test::file_entry(folder + kPackage + "_index" + std::to_string(n) + ".png", png));
  return px::test::zip_bytes(entries);
}

pondrix::test::HarnessOptions harness_for(const px::test::FaultServer& server) {
  pondrix::Settings settings = pondrix::Settings::from_build();
  settings.service_url = server.url("/");
  settings.probe_url = server.url("/");
  return {.settings = settings};
}

// Undoes an install, so that the next one starts as the first did.
void uninstall(AppHarness& h) {
  SQLite::Database db(pondrix::database_path(h.platform().files()), SQLite::OPEN_READWRITE);
  db.exec("DELETE FROM index_que; DELETE FROM pdx_pkg_index;");
  db.exec("UPDATE block SET hasdownload = 0 WHERE name = 'bench'");
}

void BM_InstallPackage(benchmark::State& state) {
  px::test::FaultServer server;
  const std::string archive = index_archive(kQuestions);
  server.on("/bench/bench_index.zip", px::test::FaultReply(200, archive));
  AppHarness h(harness_for(server));
  pondrix::insert_catalogue_package(h.platform().files(), {"3", kPackage, "", "0", "0", "1"});
  for (auto _ : state) {
    state.PauseTiming();
    uninstall(h);
    h.state().block_name_send = kPackage;
    h.state().blk_nm = kPackage;
    h.state().go_from = pondrix::GoFrom::install_package;
    state.ResumeTiming();
    h.go("new_index");
    if (!h.settle() || h.scene() != "main_index") state.SkipWithError("the install did not end");
  }
  state.counters["questions"] = kQuestions;
  state.counters["archive_bytes"] = static_cast<double>(archive.size());
}
BENCHMARK(BM_InstallPackage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportIndex(benchmark::State& state) {
  const int questions = static_cast<int>(state.range(0));
  const auto records = pondrix::read_index_csv(index_csv(questions));
  AppHarness h;
  for (auto _ : state) {
    if (!pondrix::import_index_records(h.platform().files(), kPackage, records))
      state.SkipWithError("the import failed");
  }
  state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(questions),
                                                    benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ImportIndex)->Arg(kQuestions)->Arg(1000)->Unit(benchmark::kMillisecond);

// The archive named by PONDRIX_BENCH_ARCHIVE, or the 50-question index archive.
void BM_ExtractArchive(benchmark::State& state) {
  px::test::TempDir dir;
  std::string archive;
  if (const char* given = std::getenv("PONDRIX_BENCH_ARCHIVE")) {
    archive = given;
  } else {
    archive = (dir / "index.zip").string();
    std::ofstream(archive, std::ios::binary) << index_archive(kQuestions);
  }
  const fs::path dest = dir / "out";
  uint64_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(dest);
    fs::create_directories(dest);
    state.ResumeTiming();
    const px::ExtractResult result = px::extract_zip(archive, dest.string());
    if (!result.ok) state.SkipWithError(result.error.c_str());
    bytes = result.bytes;
  }
  state.counters["bytes_per_s"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ExtractArchive)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
