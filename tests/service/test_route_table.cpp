// Every row of the route table, walked: a request to its path is routed to it, answers
// 405 to exactly the methods it does not take, and is logged and counted under its
// label. A new row is walked as it is added.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "service/http/content_routes.h"
#include "service/service_log.h"
#include "tests/service/http_exchange.h"
#include "tests/service/running_service.h"
#include "tests/support/pump_until.h"

namespace pondrix::content::test {
namespace {

const std::map<Methods, std::set<std::string>> kTaken = {
    {Methods::kGetOrHead, {"GET", "HEAD"}},
    {Methods::kGet, {"GET"}},
    {Methods::kPost, {"POST"}},
};

// The requests of one route the metrics show, of every status.
int counted(const std::string& page, std::string_view label) {
  const std::string series = "pondrix_requests_total{route=\"" + std::string(label) + "\",";
  int total = 0;
  std::istringstream lines(page);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(series)) total += std::stoi(line.substr(line.rfind(' ') + 1));
  }
  return total;
}

int lines_holding(const std::string& log, const std::string& text) {
  int found = 0;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(": access ") != std::string::npos && line.find(text) != std::string::npos)
      ++found;
  }
  return found;
}

TEST(RouteTableTest, EveryRouteIsAnsweredLoggedAndCountedUnderItsLabel) {
  RunningService service;
  std::map<std::string_view, int> sent;
  std::vector<std::string> logged;  // what each request's access line holds
  ::testing::internal::CaptureStderr();
  for (const Route& route : route_table()) {
    SCOPED_TRACE(std::string(route.label));
    if (route.answer == nullptr) {  // refused on its head: one that names its host twice
      const std::vector<HttpReply> replies = parse_replies(
          exchange(service.port(), "GET /healthz HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n").received);
      ASSERT_EQ(replies.size(), 1u);
      EXPECT_EQ(replies[0].status, 400);
      logged.push_back("method=GET route=" + std::string(route.label) + " status=400 ");
      ++sent[route.label];
      continue;
    }
    EXPECT_EQ(route_of(route.path), route.name) << route.path;
    for (const std::string method : {"GET", "HEAD", "POST"}) {
      const int status =
          http_request(service.port(), method, "/" + std::string(route.path), {}).status;
      EXPECT_EQ(status == 405, !kTaken.at(route.methods).contains(method))
          << method << " " << status;
      logged.push_back("method=" + method + " route=" + std::string(route.label) +
                       " status=" + std::to_string(status) + " ");
      ++sent[route.label];
    }
  }
  // A request is recorded once its reply is done, which may be a moment after the client
  // has read it.
  const auto all_counted = [&] {
    const std::string page = service.routes().metrics().exposition({true});
    for (const auto& [label, requests] : sent) {
      if (counted(page, label) != requests) return false;
    }
    return true;
  };
  EXPECT_EQ(sent.size(), route_table().size()) << "no two routes share a label";
  EXPECT_TRUE(px::test::pump_until(all_counted, [] {})) << "the figures never showed every request";
  const std::string page = service.routes().metrics().exposition({true});
  flush_log();
  const std::string log = ::testing::internal::GetCapturedStderr();
  for (const auto& [label, requests] : sent) EXPECT_EQ(counted(page, label), requests) << label;
  for (const std::string& line : logged) EXPECT_EQ(lines_holding(log, line), 1) << line;
}

}  // namespace
}  // namespace pondrix::content::test
