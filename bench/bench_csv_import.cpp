// The import of an installed package's index CSV, as the download scene runs it (find
// and read the CSV, one `index_que` and one `pdx_pkg_index` row per question, in one
// transaction), against SQLite's own ceiling for the same rows: the sqlite3 C API
// inserting them in one transaction with one prepared statement per table. Both start
// from a fresh database with the app's tables and open and close it, as the store does.

#include <sqlite3.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "packages/archive_install.h"
#include "packages/index_csv.h"
#include "store/database.h"
#include "store/index_import.h"
#include "store/question_key.h"
#include "store/schema.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr const char* kPackage = "bench";

// An unpacked index archive of `questions` questions, as the authoring tool writes it.
struct InstalledIndex {
  explicit InstalledIndex(int questions)
      : files({dir / "resources", dir / "documents", dir / "temp"}) {
    std::string csv;
    for (int n = 1; n <= questions; ++n) {
      const std::string number = std::to_string(n);
      csv += number + "|" + kPackage + "|" + kPackage + "_q" + number +
             ".png|Why do zebras have stripes000 and why are they black and white? (" + number +
             ")|1|1\n";
    }
    files.write_atomic(px::Root::documents, std::string(kPackage) + "_index/" + kPackage +
                                                "_index.csv", csv);
    records = pondrix::read_index_csv(csv);
  }

  // A database with the app's tables and no rows, as before an install.
  void fresh_database() {
    const auto path = pondrix::database_path(files);
    std::filesystem::remove(path);
    SQLite::Database db(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    pondrix::create_tables(db);
  }

  px::test::TempDir dir;
  px::Files files;
  std::vector<pondrix::IndexRecord> records;
};

void bind(sqlite3_stmt* statement, int column, const std::string& text) {
  sqlite3_bind_text(statement, column, text.data(), static_cast<int>(text.size()),
                    SQLITE_STATIC);
}

void step_and_reset(sqlite3_stmt* statement) {
  sqlite3_step(statement);
  sqlite3_reset(statement);
}

// The same rows straight through the C API, nothing checked beyond what SQLite does.
bool raw_insert(const std::string& file, const std::vector<pondrix::IndexRecord>& records) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return false;
  }
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* question = nullptr;
  sqlite3_stmt* archive = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO index_que (block_nm, img, que, type_que, active, new_que) "
                     "VALUES (?, ?, ?, ?, ?, '1')",
                     -1, &question, nullptr);
  sqlite3_prepare_v2(db,
                     "INSERT INTO pdx_pkg_index (pkg_name, pdx_question, hasdownload) "
                     "VALUES (?, ?, 0)",
                     -1, &archive, nullptr);
  for (const pondrix::IndexRecord& record : records) {
    bind(question, 1, record.package);
    bind(question, 2, record.picture);
    bind(question, 3, record.question);
    bind(question, 4, record.type_que);
    bind(question, 5, record.active);
    step_and_reset(question);
    const std::string key = pondrix::question_key(kPackage, record.number);
    bind(archive, 1, record.package);
    bind(archive, 2, key);
    step_and_reset(archive);
  }
  sqlite3_finalize(question);
  sqlite3_finalize(archive);
  const bool committed = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return committed;
}

void report_rows(benchmark::State& state, int questions) {
  state.counters["rows"] = questions;
  state.counters["rows_per_s"] =
      benchmark::Counter(questions, benchmark::Counter::kIsIterationInvariantRate);
}

// What the download scene does after unpacking an index archive.
void BM_StoreCsvImport(benchmark::State& state) {
  const int questions = static_cast<int>(state.range(0));
  InstalledIndex index(questions);
  for (auto _ : state) {
    state.PauseTiming();
    index.fresh_database();
    state.ResumeTiming();
    const auto records = pondrix::read_installed_index(index.files, kPackage);
    if (!pondrix::import_index_records(index.files, kPackage, records))
      state.SkipWithError("the import failed");
  }
  report_rows(state, questions);
}
BENCHMARK(BM_StoreCsvImport)->Arg(50)->Arg(5000)->UseRealTime()->Unit(benchmark::kMillisecond);

// The store's part alone, from records already read.
void BM_StoreImportRecords(benchmark::State& state) {
  const int questions = static_cast<int>(state.range(0));
  InstalledIndex index(questions);
  for (auto _ : state) {
    state.PauseTiming();
    index.fresh_database();
    state.ResumeTiming();
    if (!pondrix::import_index_records(index.files, kPackage, index.records))
      state.SkipWithError("the import failed");
  }
  report_rows(state, questions);
}
BENCHMARK(BM_StoreImportRecords)->Arg(50)->Arg(5000)->UseRealTime()->Unit(benchmark::kMillisecond);

// Finding and reading the CSV alone, without the database.
void BM_ReadInstalledIndex(benchmark::State& state) {
  const int questions = static_cast<int>(state.range(0));
  InstalledIndex index(questions);
  for (auto _ : state)
    benchmark::DoNotOptimize(pondrix::read_installed_index(index.files, kPackage).size());
  report_rows(state, questions);
}
BENCHMARK(BM_ReadInstalledIndex)->Arg(50)->Arg(5000)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_SqliteCeiling(benchmark::State& state) {
  const int questions = static_cast<int>(state.range(0));
  InstalledIndex index(questions);
  const std::string file = pondrix::database_path(index.files).string();
  for (auto _ : state) {
    state.PauseTiming();
    index.fresh_database();
    state.ResumeTiming();
    if (!raw_insert(file, index.records)) state.SkipWithError("the insert failed");
  }
  report_rows(state, questions);
}
BENCHMARK(BM_SqliteCeiling)->Arg(50)->Arg(5000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
