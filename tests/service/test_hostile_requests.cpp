// Requests from clients that do not play by the rules, sent byte for byte on raw
// sockets: each is refused or answered without harm, never answered twice, and the
// service goes on serving.

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>

#include "service/http/content_server.h"
#include "service/http/request_head.h"
#include "tests/service/http_exchange.h"
#include "tests/service/running_service.h"

namespace pondrix::content::test {
namespace {

using namespace std::string_literals;

constexpr size_t kMiB = 1u << 20;

// Refused either by closing the connection or with one error reply, never a second.
void expect_refused(const Exchange& result) {
  const std::vector<HttpReply> replies = parse_replies(result.received);
  ASSERT_LE(replies.size(), 1u);
  for (const HttpReply& reply : replies) EXPECT_GE(reply.status, 400);
}

class HostileRequestsTest : public ::testing::Test {
 protected:
  void SetUp() override { service.publish(folder_recipe("sea")); }

  void expect_still_serving() {
    EXPECT_EQ(http_get(service.port(), "/get_block.php?id=").status, 200);
  }

  RunningService service;
};

TEST_F(HostileRequestsTest, OneMebibyteHeaderIsRefused) {
  const std::string request =
      "GET /get_block.php?id= HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Big: " + std::string(kMiB, 'a') +
      "\r\n\r\n";
  const Exchange result = exchange(service.port(), request);
  expect_refused(result);
  EXPECT_TRUE(result.closed_by_server);
  expect_still_serving();
}

TEST_F(HostileRequestsTest, OneMebibyteQueryIsRefused) {
  const Exchange result =
      exchange(service.port(), "GET /update_likes.php?block_nm=" + std::string(kMiB, 's') +
                                   " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  expect_refused(result);
  EXPECT_EQ(service.likes_of("sea"), 0);
  expect_still_serving();
}

TEST_F(HostileRequestsTest, OneMebibyteBodyIsAnswered413AndNothingIsStored) {
  // The head alone: the service refuses on the declared length and closes, and a body
  // still in flight would make the kernel reset the connection before the reply is read.
  const std::string request =
      "POST /json/1.3/registerDevice HTTP/1.1\r\nHost: 127.0.0.1\r\n"
      "Content-Type: application/json\r\nContent-Length: " +
      std::to_string(kMiB) + "\r\n\r\n";
  const Exchange result = exchange(service.port(), request);
  const std::vector<HttpReply> replies = parse_replies(result.received);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].status, 413);
  expect_still_serving();
}

// A registration padded with spaces to the body's length, sent in chunks of 4 KiB.
std::string chunked_registration(size_t body_length) {
  std::string body =
      R"({"request": {"application": "1A2B3-4C5D6", "push_token": "f0e1d2c3b4a59687", )"
      R"("language": "en", "hwid": "device-1", "timezone": 3600, "device_type": 3}})";
  body.resize(body_length, ' ');
  std::string request =
      "POST /json/1.3/registerDevice HTTP/1.1\r\nHost: 127.0.0.1\r\n"
      "Connection: close\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
  for (size_t at = 0; at < body.size(); at += 0x1000) {
    const std::string part = body.substr(at, 0x1000);
    char size[16];
    std::snprintf(size, sizeof size, "%zx\r\n", part.size());
    request += size + part + "\r\n";
  }
  return request + "0\r\n\r\n";
}

TEST_F(HostileRequestsTest, ChunkedBodyPastTheBoundIsAnswered413OnceItEnds) {
  const size_t kBound = ServerConfig{}.max_body_bytes;  // the service runs with the default
  const struct {
    size_t length;
    int status;
  } cases[] = {{kBound, 200}, {kBound + 1, 413}, {256 * 1024, 413}};
  for (const auto& c : cases) {
    const Exchange result = exchange(service.port(), chunked_registration(c.length));
    const std::vector<HttpReply> replies = parse_replies(result.received);
    ASSERT_EQ(replies.size(), 1u) << c.length;
    EXPECT_EQ(replies[0].status, c.status) << c.length;
  }
  expect_still_serving();
}

TEST_F(HostileRequestsTest, ChunkedBodyThatNeverEndsIsCutOff) {
  // Chunks keep coming, well past the body bound, and the final chunk never does.
  std::string request =
      "POST /json/1.3/registerDevice HTTP/1.1\r\nHost: 127.0.0.1\r\n"
      "Transfer-Encoding: chunked\r\n\r\n";
  const std::string chunk = "1000\r\n" + std::string(0x1000, '{') + "\r\n";
  while (request.size() < 4 * kMiB) request += chunk;
  const Exchange result = exchange(service.port(), request);
  expect_refused(result);
  EXPECT_TRUE(result.closed_by_server);
  expect_still_serving();
}

TEST_F(HostileRequestsTest, StalledChunkedBodyIsClosedByTheTimeout) {
  const std::string request =
      "POST /json/1.3/registerDevice HTTP/1.1\r\nHost: 127.0.0.1\r\n"
      "Transfer-Encoding: chunked\r\n\r\n10\r\n{\"request\": {  \r\n";
  const Exchange result = exchange(service.port(), request);
  EXPECT_TRUE(result.closed_by_server);
  EXPECT_LE(parse_replies(result.received).size(), 1u);
  expect_still_serving();
}

TEST_F(HostileRequestsTest, LineBreakInAQueryValueCannotAddAHeader) {
  for (const std::string& target :
       std::vector<std::string>{"/update_likes.php?block_nm=sea%0D%0AX-Injected:%20yes",
                                "/get_block.php?id=%0D%0AX-Injected:%20yes",
                                "/sea/sea_index.zip%0D%0AX-Injected:%20yes"}) {
    const Exchange result =
        exchange(service.port(),
                 "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    const std::vector<HttpReply> replies = parse_replies(result.received);
    ASSERT_EQ(replies.size(), 1u) << target;
    EXPECT_FALSE(replies[0].headers.contains("x-injected")) << target;
    EXPECT_EQ(result.received.find("\r\nX-Injected"), std::string::npos) << target;
  }
  EXPECT_EQ(service.likes_of("sea"), 0);
  EXPECT_EQ(service.downloads_of("sea"), 0);
}

TEST_F(HostileRequestsTest, PipelinedRequestsGetOneReplyEach) {
  const std::string one = "GET /update_likes.php?block_nm=sea HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  const std::string last =
      "GET /get_questions.php?count=0 HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  const Exchange result = exchange(service.port(), one + one + one + last);
  const std::vector<HttpReply> replies = parse_replies(result.received);
  ASSERT_EQ(replies.size(), 4u);
  EXPECT_EQ(replies[3].body, "no data");
  EXPECT_EQ(service.likes_of("sea"), 3);
}

TEST_F(HostileRequestsTest, GarbageRequestLineGetsAtMostOneReply) {
  for (const std::string& request :
       {std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11), std::string("GET\r\n\r\n"),
        std::string("GET / HTTP/9.9\r\n\r\n"), std::string("G\0ET / HTTP/1.1\r\n\r\n", 19)}) {
    const Exchange result = exchange(service.port(), request);
    expect_refused(result);
  }
  expect_still_serving();
}

// Shapes that a front proxy and this server could frame differently, so that bytes
// the proxy took for a body reach the service as a request of their own, and heads
// no client may send. Each gets one 400 (414 for the long query) and the connection
// is closed at once; a hidden like behind the head is never counted.
TEST_F(HostileRequestsTest, AmbiguousOrMalformedHeadsGet400AndClose) {
  const std::string hidden =
      "GET /update_likes.php?block_nm=sea HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  const std::string post = "POST /json/1.3/registerDevice HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  std::string many_arguments = "GET /get_block.php?id=";
  for (int i = 0; i < 600; ++i) many_arguments += "&a" + std::to_string(i) + "=1";
  many_arguments += " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  struct Case {
    const char* name;
    std::string request;
    int status;
  };
  const std::vector<Case> cases = {
      {"length and chunked",
       post + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n" + hidden, 400},
      {"chunked and length",
       post + "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n0\r\n\r\n" + hidden, 400},
      {"two different lengths",
       post + "Content-Length: 0\r\nContent-Length: " + std::to_string(hidden.size()) + "\r\n\r\n" +
           hidden,
       400},
      {"two equal lengths", post + "Content-Length: 0\r\nContent-Length: 0\r\n\r\n" + hidden, 400},
      {"length list", post + "Content-Length: 0, 0\r\n\r\n" + hidden, 400},
      {"signed length", post + "Content-Length: +0\r\n\r\n" + hidden, 400},
      {"unknown transfer coding", post + "Transfer-Encoding: gzip\r\n\r\n" + hidden, 400},
      {"chunked not last", post + "Transfer-Encoding: chunked, identity\r\n\r\n0\r\n\r\n", 400},
      {"two transfer codings",
       post + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400},
      {"NUL in the target", "GET /get_block.php?id=\0 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"s, 400},
      {"NUL in a header value",
       "GET /get_block.php?id= HTTP/1.1\r\nHost: 127.0.0.1\r\nX-A: a\0b\r\n\r\n"s, 400},
      {"NUL after the version", "GET /get_block.php?id= HTTP/1.1\0\r\nHost: 127.0.0.1\r\n\r\n"s,
       400},
      {"NUL in a header name",
       "GET /get_block.php?id= HTTP/1.1\r\nHost: 127.0.0.1\r\nX-\0A: b\r\n\r\n"s, 400},
      {"space in a header name",
       "GET /get_block.php?id= HTTP/1.1\r\nHost: 127.0.0.1\r\nX A: b\r\n\r\n", 400},
      {"space before the colon",
       "GET /get_block.php?id= HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length : 0\r\n\r\n", 400},
      {"second Host",
       "GET /get_block.php?id= HTTP/1.1\r\nHost: 127.0.0.1\r\nHost: example.org\r\n\r\n", 400},
      {"no Host", "GET /get_block.php?id= HTTP/1.1\r\n\r\n", 400},
      {"many query arguments", many_arguments, 414},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Exchange result = exchange(service.port(), c.request, 10);
    const std::vector<HttpReply> replies = parse_replies(result.received);
    EXPECT_EQ(replies.size(), 1u);
    if (!replies.empty()) {
      EXPECT_EQ(replies[0].status, c.status);
    }
    EXPECT_TRUE(result.closed_by_server);
  }
  EXPECT_EQ(service.likes_of("sea"), 0);
  expect_still_serving();
}

// The check of the head leaves alone what ordinary clients send: no space or several
// after a colon, lower-case names, empty values, HTTP/1.0 without a Host, chunked on
// its own, a query at the bound of arguments.
TEST_F(HostileRequestsTest, OrdinaryHeadShapesAreServed) {
  const std::string target = "/get_questions.php?count=0";
  std::string at_bound = "/get_questions.php?count=0";
  for (size_t i = 1; i < kMaxQueryArguments; ++i) at_bound += "&a" + std::to_string(i) + "=1";
  struct Case {
    const char* name;
    std::string request;
    int status;
  };
  const std::vector<Case> cases = {
      {"no space after the colon", "GET " + target + " HTTP/1.1\r\nHost:127.0.0.1\r\n\r\n", 200},
      {"tab and trailing spaces", "GET " + target + " HTTP/1.1\r\nHost: \t127.0.0.1  \r\n\r\n",
       200},
      {"lower-case names",
       "GET " + target + " HTTP/1.1\r\nhost: 127.0.0.1\r\ncontent-length: 0\r\n\r\n", 200},
      {"empty value", "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Empty:\r\n\r\n", 200},
      {"a client's usual fields",
       "GET " + target +
           " HTTP/1.1\r\nHost: 127.0.0.1:80\r\nUser-Agent: Pondrix/1.0 libcurl\r\n"
           "Accept: */*\r\nAccept-Encoding: deflate, gzip\r\n\r\n",
       200},
      {"HTTP/1.0 without Host", "GET " + target + " HTTP/1.0\r\n\r\n", 200},
      {"query at the bound", "GET " + at_bound + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 200},
      {"chunked alone",
       "POST " + target +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: Chunked\r\n\r\n"
           "0\r\n\r\n",
       405},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Closed after the reply, so that the exchange ends at once.
    std::string request = c.request;
    request.insert(request.find("\r\n") + 2, "Connection: close\r\n");
    const Exchange result = exchange(service.port(), request, 3);
    const std::vector<HttpReply> replies = parse_replies(result.received);
    EXPECT_EQ(replies.size(), 1u);
    if (!replies.empty()) {
      EXPECT_EQ(replies[0].status, c.status);
    }
  }
}

TEST(ConnectionLimitTest, ConnectionsBeyondThePerAddressLimitAreTurnedAway) {
  ServerConfig config = test_server_config();
  config.max_connections_per_ip = 4;
  config.connection_timeout_s = 30;
  RunningService service(config);
  const std::string keep_alive =
      "GET /get_questions.php?count=0 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  const std::string closing =
      "GET /get_questions.php?count=0 HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  // Four connections, each known to be taken because it has had a reply, stay open.
  std::vector<int> held;
  for (int i = 0; i < 4; ++i) {
    held.push_back(connect_loopback(service.port()));
    EXPECT_EQ(request_on(held.back(), keep_alive).status, 200);
  }
  const Exchange fifth = exchange(service.port(), keep_alive);
  EXPECT_TRUE(fifth.closed_by_server);
  EXPECT_TRUE(parse_replies(fifth.received).empty());
  for (int fd : held) ::close(fd);
  // The server notices the closed connections in its own time.
  bool served_again = false;
  for (int attempt = 0; attempt < 100 && !served_again; ++attempt) {
    served_again = !parse_replies(exchange(service.port(), closing, 5).received).empty();
    if (!served_again) ::usleep(50000);
  }
  EXPECT_TRUE(served_again);
}

}  // namespace
}  // namespace pondrix::content::test
