/*
 * Starts the app harness against a local fault server and gives the contest tests short steps and
 * queries. The constructor scripts the probe and an empty question list; tests then change the
 * reply, open the list and read back rows, opened addresses or server requests. The two request
 * queries empty their logs, so a call before a step discards what came earlier.
 */
#include "tests/contest/contest_fixture.h"

namespace pondrix::test {
namespace {

// Needs a server that is already constructed, since its addresses go into the settings; the
// fixture therefore declares `server` before `h`.
HarnessOptions harness_options(const px::test::FaultServer& server,
                               const std::filesystem::path& resources) {
  Settings settings = Settings::from_build();
  settings.service_url = server.url("/");
  settings.probe_url = server.url("/probe");
  settings.site_url = kSiteUrl;
  settings.contest_url = kContestUrl;
  return {.resources = resources, .settings = settings};
}

}  // namespace

// Ids are written as strings, "1" for the first question, in the order given.
std::string open_questions_reply(const std::vector<OpenQuestion>& questions) {
  nlohmann::json records = nlohmann::json::array();
  int id = 1;
  for (const OpenQuestion& q : questions)
    records.push_back(
        {{"id", std::to_string(id++)}, {"question", q.question}, {"status", q.status}});
  return records.dump();
}

ContestTest::ContestTest(const std::filesystem::path& resources)
    : h(harness_options(server, resources)) {
  server.on("/probe", px::test::FaultReply(200, "<html>online</html>"));
  reply_questions("no data");
}

void ContestTest::reply_questions(const std::string& body) {
  server.on("/get_questions.php", px::test::FaultReply(200, body));
}

// The app is already running, so the addresses are changed in its live state and settings, not in
// the harness options.
void ContestTest::go_offline() {
  const std::string nowhere = "http://127.0.0.1:" + std::to_string(px::test::closed_port()) + "/";
  h.state().webservice_url = nowhere;
  h.app().settings.probe_url = nowhere;
}

// A failed ASSERT leaves just this function; the calling test goes on.
void ContestTest::open_list() {
  h.go("web_view_load", px::Slide::from_right);
  ASSERT_TRUE(h.settle());
}

std::vector<ShownRow> ContestTest::rows() {
  std::vector<ShownRow> out;
  // Ends at the first number that lacks a strip or a caption, so rows after a gap are not
  // reported.
  for (int n = 1;; ++n) {
    auto strip = h.find_name("row" + std::to_string(n));
    auto caption = h.find_name("caption" + std::to_string(n));
    if (!strip || !caption) break;
    out.push_back({strip->image_label().value_or(""), caption->text_label().value_or(""),
                   strip->world_bounds().y});
  }
  return out;
}

// A missing node counts as not shown, and so does one that is faded out completely.
bool ContestTest::shown(const std::string& node_name) {
  auto node = h.find_name(node_name);
  return node && node->world_visible() && node->world_alpha() > 0;
}

// Takes all logged requests and drops those that are not browser openings.
std::vector<std::string> ContestTest::opened_urls() {
  std::vector<std::string> out;
  for (const auto& request : h.take_requests())
    if (request.method == "OPEN") out.push_back(request.url);
  return out;
}

std::vector<std::string> ContestTest::service_requests() {
  std::vector<std::string> out;
  for (const auto& request : server.requests()) out.push_back(request.target);
  server.clear_requests();
  return out;
}

// Meant to be read right after the tap, before settling, while the new screen is still off its
// place.
float ContestTest::incoming_offset() {
  return h.platform().scenes().current()->view().x;
}

}  // namespace pondrix::test
