// The import of an installed package's index CSV, as the download scene runs it (find
// and read the CSV, one `index_que` and one `pdx_pkg_index` row per question, in one
// transaction), against SQLite's own ceiling for the same rows: the sqlite3 C API
// inserting them in one transaction with one prepared statement per table. Both start
// from a fresh database with the app's tables, open and close it as the store does,
// commit with the same durability (SQLite's defaults), and start from the same bytes:
// the ceiling reads the same CSV file and splits it at newlines and bars itself, with
// none of the reader's checks. After every import both databases are counted: a run
// that did not import every row fails instead of reporting a rate. From 50 to 50,000
// questions, every index within the reader's 4 MiB bound.

#include <sqlite3.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "content/archive_install.h"
#include "content/index_csv.h"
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
             ".png|Why do zebras have stripes000? (" + number + ")|1|1\n";
    }
    csv_path = (dir / "documents" / (std::string(kPackage) + "_index") /
                (std::string(kPackage) + "_index.csv"))
                   .string();
    files.write_atomic(px::Root::documents,
                       std::string(kPackage) + "_index/" + kPackage + "_index.csv", csv);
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
  std::string csv_path;
};

// The rows both tables hold, to check that an import did its work.
int64_t imported_rows(const std::string& database) {
  SQLite::Database db(database, SQLite::OPEN_READONLY);
  return db
      .execAndGet(
          "SELECT (SELECT count(*) FROM index_que) + "
          "(SELECT count(*) FROM pdx_pkg_index)")
      .getInt64();
}

std::string read_file(const std::string& path) {
  std::string bytes;
  if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
    char buffer[1 << 16];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.append(buffer, n);
    std::fclose(in);
  }
  return bytes;
}

// The ceiling's reading: lines at newlines, fields at bars, nothing checked.
std::vector<pondrix::IndexRecord> split_csv(std::string_view text) {
  std::vector<pondrix::IndexRecord> records;
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    std::string_view fields[6];
    for (auto& field : fields) {
      const size_t bar = std::min(line.find('|'), line.size());
      field = line.substr(0, bar);
      line.remove_prefix(std::min(bar + 1, line.size()));
    }
    records.push_back({std::string(fields[0]), std::string(fields[1]), std::string(fields[2]),
                       std::string(fields[3]), std::string(fields[4]), std::string(fields[5])});
  }
  return records;
}

void bind(sqlite3_stmt* statement, int column, const std::string& text) {
  sqlite3_bind_text(statement, column, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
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
    const std::string key = pondrix::question_key(record.package, record.number);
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

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// What the download scene does after unpacking an index archive; seconds in all and
// of them reading the CSV.
struct ImportTimes {
  double all = 0, reading = 0;
};

ImportTimes store_import(InstalledIndex& index) {
  index.fresh_database();
  const auto start = Clock::now();
  const auto records = pondrix::read_installed_index(index.files, kPackage);
  const double reading = seconds_since(start);
  if (!records || !pondrix::import_index_records(index.files, kPackage, *records)) return {};
  const ImportTimes times{seconds_since(start), reading};
  const auto rows = imported_rows(pondrix::database_path(index.files).string());
  return rows == 2 * static_cast<int64_t>(index.records.size()) ? times : ImportTimes{};
}

double ceiling_insert(InstalledIndex& index) {
  index.fresh_database();
  const auto start = Clock::now();
  const auto records = split_csv(read_file(index.csv_path));
  const std::string database = pondrix::database_path(index.files).string();
  if (!raw_insert(database, records)) return 0;
  const double seconds = seconds_since(start);
  return imported_rows(database) == 2 * static_cast<int64_t>(index.records.size()) ? seconds : 0;
}

// The store's import and the ceiling in turns, every iteration one of each in
// alternating order, so that the machine's load and the disk fall on both alike. The
// benchmark's time is the store's; the ratio is the median of the iterations' ratios.
void BM_ImportBesideCeiling(benchmark::State& state) {
  const int questions = static_cast<int>(state.range(0));
  InstalledIndex index(questions);
  if (static_cast<int>(index.records.size()) != questions) {
    state.SkipWithError("the index does not hold every question");
    return;
  }
  double ours = 0, reading = 0, ceiling = 0;
  std::vector<double> ratios;
  for (auto _ : state) {
    const bool ceiling_first = ratios.size() % 2 == 1;
    const double before = ceiling_first ? ceiling_insert(index) : 0;
    const ImportTimes import = store_import(index);
    const double floor = ceiling_first ? before : ceiling_insert(index);
    if (import.all <= 0 || floor <= 0) {
      state.SkipWithError("an import did not insert every row");
      return;
    }
    state.SetIterationTime(import.all);
    ours += import.all;
    reading += import.reading;
    ceiling += floor;
    ratios.push_back(import.all / floor);
  }
  const double n = static_cast<double>(ratios.size());
  state.counters["rows"] = questions;
  state.counters["rows_per_s"] = questions * n / ours;
  state.counters["ceiling_rows_per_s"] = questions * n / ceiling;
  state.counters["reading_ms"] = reading * 1000 / n;
  state.counters["ratio"] = median(ratios);
}
BENCHMARK(BM_ImportBesideCeiling)
    ->Arg(50)
    ->Arg(500)
    ->Arg(5000)
    ->Arg(50000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
