/*
 * Builds the whole app on a harness whose service and probe addresses both point at a local
 * scripted server, then gives tests ways to change what that server replies, to drive the packages
 * screen and to inspect the outcome. Replies go in through the server, the app fetches them while
 * the harness runs, and results are read from the display tree, the server's request log or the
 * database. The database readers each open their own connection for one call, so they see what the
 * app has committed, not what it holds in memory.
 */
#include "tests/packages/packages_fixture.h"

#include <fstream>
#include <iterator>
#include <string_view>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include "platform/base64.h"
#include "store/database.h"
#include "tests/support/recording_canvas.h"
#include "tests/support/temp_dir.h"

namespace pondrix::test {
namespace {

HarnessOptions harness_options(const px::test::FaultServer& server, px::HttpLimits http) {
  Settings settings = Settings::from_build();
  settings.service_url = server.url("/");
  settings.probe_url = server.url("/probe");
  return {.settings = settings, .day = 5, .http = http};
}

// NULL has to be tested first, because SQLite converts it to 0 when read as an integer and the two
// would look alike.
std::optional<int64_t> optional_int(const SQLite::Column& column) {
  if (column.isNull()) return std::nullopt;
  return column.getInt64();
}

constexpr std::string_view kTapPrefix = "package:";

}  // namespace

// The picture goes through a file because the writer takes a path. The string is filled before the
// stream closes and the temporary directory goes.
std::string png_bytes(uint32_t width, uint32_t height) {
  px::test::TempDir dir;
  const auto file = dir / "picture.png";
  px::test::write_png(file.string(), width, height);
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string png_base64(uint32_t width, uint32_t height) {
  return px::encode_base64(png_bytes(width, height));
}

// Counts and the active flag stay JSON strings, so a like of "0" is sent quoted, not as a number.
nlohmann::json package_record(const std::string& id, const std::string& name,
                              const std::string& img, const std::string& like,
                              const std::string& download, const std::string& active) {
  return {{"id", id},     {"name", name},         {"img", img},
          {"like", like}, {"download", download}, {"active", active}};
}

// The server is declared before the harness in the class and so is constructed first; its address
// must exist when the harness options are made. Swapping the two members would break this.
PackagesTest::PackagesTest(px::HttpLimits http) : h(harness_options(server, http)) {
  server.on("/probe", px::test::FaultReply(200, "<html>online</html>"));
  reply_counters("no data");
  reply_catalogue("no data");
}

void PackagesTest::reply_counters(const std::string& body) {
  server.on("/get_count_like_downloads.php", px::test::FaultReply(200, body));
}

void PackagesTest::reply_catalogue(const std::string& body) {
  server.on("/get_block.php", px::test::FaultReply(200, body));
}

// An empty vector sends "[]", which is a different reply from the "no data" set at construction.
void PackagesTest::reply_catalogue_records(const std::vector<nlohmann::json>& records) {
  reply_catalogue(nlohmann::json(records).dump());
}

// Both addresses must change together, or the probe would still answer while the service does not.
// The server itself keeps running with its replies, so going online needs no new setup.
void PackagesTest::go_offline() {
  const std::string nowhere = "http://127.0.0.1:" + std::to_string(px::test::closed_port()) + "/";
  h.state().webservice_url = nowhere;
  h.app().settings.probe_url = nowhere;
}

void PackagesTest::go_online() {
  h.state().webservice_url = server.url("/");
  h.app().settings.probe_url = server.url("/probe");
}

void PackagesTest::visit(int64_t settle_ms) {
  h.go("index_menu2");
  // A failed assertion here returns only from this helper; the calling test carries on.
  ASSERT_TRUE(h.settle(settle_ms));
}

void PackagesTest::set_day(int day) {
  h.platform().device().set_day_of_month(day);
}

std::vector<std::string> PackagesTest::listed_packages() {
  std::vector<std::string> names;
  for (const TreeEntry& entry : h.tree())
    if (entry.name.starts_with(kTapPrefix)) names.push_back(entry.name.substr(kTapPrefix.size()));
  // The prefix is cut off, so "package:sea" is listed as "sea".
  return names;
}

// An empty optional means either that no node has this name or that the node carries no text.
std::optional<std::string> PackagesTest::text_of(const std::string& node_name) {
  auto node = h.find_name(node_name);
  if (!node) return std::nullopt;
  return node->text_label();
}

bool PackagesTest::shown(const std::string& node_name) {
  auto node = h.find_name(node_name);
  return node && node->world_visible();
}

bool PackagesTest::tap_package(const std::string& package) {
  const std::string target_name = std::string(kTapPrefix) + package;
  auto target = h.find_name(target_name);
  // The cast also gives null when the node named "list" is not a scroll view, and the tap is then
  // reported as failed.
  auto list = std::dynamic_pointer_cast<px::ScrollView>(h.find_name("list"));
  if (!target || !list) return false;
  list->scroll_to(target->y);
  return h.tap_name(target_name);
}

std::vector<std::string> PackagesTest::service_requests() {
  std::vector<std::string> targets;
  for (const auto& request : server.requests()) targets.push_back(request.target);
  // Emptying the log makes each call cover only what came after the previous one; a test can also
  // call this just to discard earlier requests.
  server.clear_requests();
  return targets;
}

std::vector<BlockRow> PackagesTest::block_rows() {
  SQLite::Database db(database_path(h.platform().files()));
  // The column order must match the field order of BlockRow, since the rows are filled by
  // position.
  SQLite::Statement query(db,
                          "SELECT id, name, likes, downloads, active, hasdownload FROM block "
                          "ORDER BY id");
  std::vector<BlockRow> rows;
  while (query.executeStep()) {
    rows.push_back({query.getColumn(0).getInt64(), query.getColumn(1).getString(),
                    query.getColumn(2).getString(), query.getColumn(3).getString(),
                    optional_int(query.getColumn(4)), optional_int(query.getColumn(5))});
  }
  return rows;
}

std::optional<BlockRow> PackagesTest::block_row(const std::string& name) {
  // If several rows share the name, the one with the lowest id is returned.
  for (const BlockRow& row : block_rows())
    if (row.name == name) return row;
  return std::nullopt;
}

std::vector<QuestionRow> PackagesTest::question_rows(const std::string& package) {
  SQLite::Database db(database_path(h.platform().files()));
  SQLite::Statement query(db,
                          "SELECT block_nm, img, que, type_que, active, new_que FROM index_que "
                          "WHERE block_nm = ? ORDER BY id");
  // Parameters count from 1, while result columns count from 0.
  query.bind(1, package);
  std::vector<QuestionRow> rows;
  while (query.executeStep()) {
    // A NULL column reads as an empty string here, so the two can't be told apart in a
    // QuestionRow.
    auto text = [&query](int column) { return query.getColumn(column).getString(); };
    rows.push_back({text(0), text(1), text(2), text(3), text(4), text(5)});
  }
  return rows;
}

std::vector<QuestionArchiveRow> PackagesTest::question_archive_rows(const std::string& package) {
  SQLite::Database db(database_path(h.platform().files()));
  SQLite::Statement query(db,
                          "SELECT pkg_name, pdx_question, hasdownload FROM pdx_pkg_index "
                          "WHERE pkg_name = ? ORDER BY id");
  query.bind(1, package);
  std::vector<QuestionArchiveRow> rows;
  while (query.executeStep()) {
    rows.push_back({query.getColumn(0).getString(), query.getColumn(1).getString(),
                    optional_int(query.getColumn(2))});
  }
  return rows;
}

void PackagesTest::execute(const std::string& sql) {
  // A connection is read-only by default, so writing must be asked for. Without the create flag, a
  // missing database throws instead of being made empty.
  SQLite::Database db(database_path(h.platform().files()), SQLite::OPEN_READWRITE);
  db.exec(sql);
}

}  // namespace pondrix::test
