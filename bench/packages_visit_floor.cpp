// The floor of a whole visit to the packages screen (bench/packages_visit.py): the
// same requests to the same service, the same SQLite writes in one transaction and the
// same picture decodes, with nothing around them. It asks the probe address, reads the
// counts and stores them, records each package's version, asks for the catalogue page
// after page and inserts the new packages, then commits once; then it lists the active
// packages, decoding each new package's Base64 picture with the app's own decoder and
// writing it as the app does (a temporary file renamed over block<N>.png, no flush),
// and reads their counts.
//
//   packages_visit_floor SERVICE_URL FOLDER RESOURCES
//
// FOLDER holds its database (made on the first run with the app's two seed rows, read
// from RESOURCES, before the clock starts) and its pictures. A second run on the same
// folder is the repeat visit: nothing new is listed and, as in the app, no picture is
// decoded again. Prints "MILLISECONDS ROWS" for the timed work.

#include <curl/curl.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "bench/replacing_write.h"
#include "platform/base64.h"
#include "store/seed_packages.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

size_t keep(char* data, size_t size, size_t count, void* body) {
  static_cast<std::string*>(body)->append(data, size * count);
  return size * count;
}

// One connection for every request, as the app's client keeps its connections.
class Http {
 public:
  Http() : curl_(curl_easy_init()) {
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, keep);
    curl_easy_setopt(curl_, CURLOPT_ACCEPT_ENCODING, "gzip");
  }
  ~Http() { curl_easy_cleanup(curl_); }
  Http(const Http&) = delete;
  Http& operator=(const Http&) = delete;

  std::optional<std::string> get(const std::string& url) {
    std::string body;
    curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &body);
    if (curl_easy_perform(curl_) != CURLE_OK) return std::nullopt;
    return body;
  }

 private:
  CURL* curl_;
};

// Text of a record's value: strings as they are, numbers as their decimal text.
std::string text(const json& record, const char* key) {
  const auto it = record.find(key);
  if (it == record.end()) return "";
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number()) return it->dump();
  return "";
}

json records(const std::optional<std::string>& body) {
  if (!body) return json::array();
  json parsed = json::parse(*body, nullptr, false);
  return parsed.is_array() ? parsed : json::array();
}

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr); }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(int k, const std::string& value) {
    sqlite3_bind_text(statement_, k, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    return *this;
  }
  bool step() { return sqlite3_step(statement_) == SQLITE_ROW; }
  // Runs a statement that returns no rows and readies it for the next binding.
  int run(sqlite3* db) {
    sqlite3_step(statement_);
    sqlite3_reset(statement_);
    return sqlite3_changes(db);
  }
  std::string column(int k) {
    const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(statement_, k));
    return value ? std::string(value, static_cast<size_t>(sqlite3_column_bytes(statement_, k)))
                 : std::string();
  }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

std::string file_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string text{std::istreambuf_iterator<char>(in), {}};
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// The app's tables as start-up makes them, with its two seed rows.
void make_database(sqlite3* db, const fs::path& resources) {
  sqlite3_exec(db,
               "CREATE TABLE block (id integer not null primary key autoincrement, name text, "
               "img text, likes text, downloads text, active boolean, hasdownload boolean);"
               "CREATE INDEX block_name ON block (name);"
               "CREATE TABLE package_version (name text primary key, version text);",
               nullptr, nullptr, nullptr);
  Statement seed(db,
                 "INSERT INTO block (id, name, img, likes, downloads, active) "
                 "VALUES (?, ?, ?, ?, ?, 1)");
  for (const pondrix::SeedPackage& package : pondrix::kSeedPackages) {
    seed.bind(1, std::to_string(package.id))
        .bind(2, std::string(package.name))
        .bind(3, file_text(resources / std::string(package.picture_resource)))
        .bind(4, std::string(package.likes))
        .bind(5, std::string(package.downloads))
        .run(db);
  }
}

void store_counts(sqlite3* db, const json& counters) {
  Statement counts(db, "UPDATE block SET likes = ?, downloads = ? WHERE name = ?");
  Statement version(db, "INSERT OR IGNORE INTO package_version VALUES (?, ?)");
  for (const json& record : counters) {
    counts.bind(1, text(record, "like"))
        .bind(2, text(record, "download"))
        .bind(3, text(record, "id_name"))
        .run(db);
    version.bind(1, text(record, "id_name")).bind(2, text(record, "version")).run(db);
  }
}

std::string last_active_id(sqlite3* db) {
  Statement last(db, "SELECT id FROM block WHERE active = 1 ORDER BY id DESC LIMIT 1");
  return last.step() ? last.column(0) : "";
}

void store_catalogue(sqlite3* db, Http& http, const std::string& service) {
  Statement insert(db,
                   "INSERT OR IGNORE INTO block "
                   "(id, name, img, likes, downloads, active, hasdownload) "
                   "VALUES (?, ?, ?, ?, ?, ?, 0)");
  std::string after = last_active_id(db);
  while (true) {
    int added = 0;
    for (const json& record : records(http.get(service + "get_block.php?id=" + after))) {
      if (text(record, "id").empty()) break;
      added += insert.bind(1, text(record, "id"))
                   .bind(2, text(record, "name"))
                   .bind(3, text(record, "img"))
                   .bind(4, text(record, "like"))
                   .bind(5, text(record, "download"))
                   .bind(6, text(record, "active"))
                   .run(db);
    }
    const std::string next = last_active_id(db);
    if (added == 0 || next == after) return;
    after = next;
  }
}

// The rows with their counts; a picture is decoded and written only where none was
// written before, as the app writes only the pictures that changed.
int list_packages(sqlite3* db, const fs::path& folder) {
  const bool repeat = fs::exists(folder / "block1.png");
  Statement rows(db, repeat ? "SELECT id, name, likes, downloads FROM block WHERE active = 1 "
                              "ORDER BY id"
                            : "SELECT id, name, likes, downloads, img FROM block "
                              "WHERE active = 1 ORDER BY id");
  int n = 0;
  size_t counted = 0;
  while (rows.step()) {
    counted += rows.column(2).size() + rows.column(3).size();
    if (repeat) {
      ++n;
      continue;
    }
    const std::string img = rows.column(4);
    if (img.empty()) continue;
    const auto png = px::decode_base64(img);
    if (png && bench::write_replacing(folder / ("block" + std::to_string(n + 1) + ".png"), *png))
      ++n;
  }
  return counted > 0 ? n : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: packages_visit_floor SERVICE_URL FOLDER RESOURCES\n");
    return 2;
  }
  const std::string service = argv[1];
  const fs::path folder = argv[2];
  const fs::path database = folder / "floor.sqlite";
  const bool fresh = !fs::exists(database);
  sqlite3* db = nullptr;
  if (sqlite3_open(database.c_str(), &db) != SQLITE_OK) return 1;
  if (fresh) make_database(db, argv[3]);
  curl_global_init(CURL_GLOBAL_DEFAULT);
  int rows = 0;
  double ms = 0;
  {
    Http http;
    const auto start = std::chrono::steady_clock::now();
    http.get(service);  // the connectivity probe
    const json counters = records(http.get(service + "get_count_like_downloads.php"));
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    store_counts(db, counters);
    store_catalogue(db, http, service);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    rows = list_packages(db, folder);
    ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  sqlite3_close(db);
  curl_global_cleanup();
  std::printf("%.1f %d\n", ms, rows);
  return rows > 0 ? 0 : 1;
}
