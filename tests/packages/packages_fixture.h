#pragma once
// What the tests of the packages screen and the download scene share: the whole app on
// the harness with its real resources, talking to a scriptable content service on
// 127.0.0.1, and readings of the database and the display tree.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/app_harness.h"
#include "tests/support/fault_server.h"

namespace pondrix::test {

using Names = std::vector<std::string>;

// A small real PNG of the given size, as the service sends package pictures: Base64.
std::string png_base64(uint32_t width, uint32_t height);
std::string png_bytes(uint32_t width, uint32_t height);

// One package record of the catalogue reply.
nlohmann::json package_record(const std::string& id, const std::string& name,
                              const std::string& img, const std::string& like = "0",
                              const std::string& download = "0", const std::string& active = "1");

struct BlockRow {
  int64_t id = 0;
  std::string name, likes, downloads;
  std::optional<int64_t> active, hasdownload;
};

struct QuestionRow {
  std::string block_nm, img, que, type_que, active, new_que;
};

struct QuestionArchiveRow {
  std::string pkg_name, pdx_question;
  std::optional<int64_t> hasdownload;
};

class PackagesTest : public ::testing::Test {
 protected:
  explicit PackagesTest(px::HttpLimits http = {});

  // The service's replies: the probe answers, counters and catalogue say "no data".
  void reply_counters(const std::string& body);
  void reply_catalogue(const std::string& body);
  void reply_catalogue_records(const std::vector<nlohmann::json>& records);
  // Service and probe at a port where nothing listens, and back at the server.
  void go_offline();
  void go_online();

  // Shows the packages screen and waits until its work is done, for at most
  // `settle_ms` of real time.
  void visit(int64_t settle_ms = 10000);
  void set_day(int day);

  // The packages of the rows, top to bottom, by the names their tap targets carry.
  std::vector<std::string> listed_packages();
  std::optional<std::string> text_of(const std::string& node_name);
  bool shown(const std::string& node_name);  // present and visible
  // Scrolls the list so that the tap target of `package` is on the screen, then taps it.
  bool tap_package(const std::string& package);

  // The paths and queries of the requests that reached the service since the last call.
  std::vector<std::string> service_requests();

  // The database, read directly.
  std::vector<BlockRow> block_rows();
  std::optional<BlockRow> block_row(const std::string& name);
  std::vector<QuestionRow> question_rows(const std::string& package);
  std::vector<QuestionArchiveRow> question_archive_rows(const std::string& package);
  // Runs a statement on the database as another writer would.
  void execute(const std::string& sql);

  px::test::FaultServer server;
  AppHarness h;
};

}  // namespace pondrix::test
