#pragma once
// What the contest screens' tests share: the whole app on the harness with its real
// resources, its content service and probe a scriptable server on 127.0.0.1.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/app_harness.h"
#include "tests/support/fault_server.h"

namespace pondrix::test {

inline constexpr const char* kSiteUrl = "https://pondrix.test/about";
inline constexpr const char* kContestUrl = "https://pondrix.test/contest/send";

struct OpenQuestion {
  std::string question, status = "Active";
};

// The reply of get_questions.php for these questions, ids from 1.
std::string open_questions_reply(const std::vector<OpenQuestion>& questions);

// A row of the open-questions list as shown: its strip and caption, and the strip's
// top in content units.
struct ShownRow {
  std::string strip, caption;
  float top = 0;
  bool operator==(const ShownRow&) const = default;
};

class ContestTest : public ::testing::Test {
 protected:
  // `resources`: empty for the checkout's resources.
  explicit ContestTest(const std::filesystem::path& resources = {});

  void reply_questions(const std::string& body);
  // Probe and service at a port where nothing listens.
  void go_offline();
  // Opens the open-questions list as the contest entry page does and waits for its fetch.
  void open_list();
  // The list's rows, top to bottom.
  std::vector<ShownRow> rows();
  bool shown(const std::string& node_name);     // present and visible
  std::vector<std::string> opened_urls();       // browser openings since the last call
  std::vector<std::string> service_requests();  // paths and queries since the last call
  // Where the new screen of the switch under way comes from: < 0 left, > 0 right.
  float incoming_offset();

  px::test::FaultServer server;
  AppHarness h;
};

}  // namespace pondrix::test
