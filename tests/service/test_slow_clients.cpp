// Clients that send their requests a byte at a time from several addresses, more of
// them than the server takes connections: the server turns the surplus away at once,
// answers an honest client while they are at it, and closes each slow one once its
// request deadline has passed, although it never falls silent long enough for the
// idle time-out.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/service/http_exchange.h"
#include "tests/service/running_service.h"
#include "tests/support/pump_until.h"

namespace pondrix::content::test {
namespace {

constexpr int kAddresses = 9;  // 127.0.0.2 to 127.0.0.10
constexpr int kPerAddress = 4;
constexpr int kRoundMs = 200;  // one byte on every slow connection a round

// One slow client: half of them dribble the head, half a declared body.
struct SlowConnection {
  int fd = -1;
  bool closed = false;
};

std::string slow_start(int index) {
  if (index % 2 == 0) return "GET /get_block.php?id= HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
  return "POST /json/1.3/registerDevice HTTP/1.1\r\nHost: 127.0.0.1\r\n"
         "Content-Type: application/json\r\nContent-Length: 4000\r\n\r\n{\"a\":\"";
}

// The server has ended the connection: end of stream, a reset, or a send refused.
bool ended_by_server(int fd) {
  pollfd poller{fd, POLLIN, 0};
  if (::poll(&poller, 1, 0) <= 0) return false;
  char buffer[512];
  return ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) <= 0;
}

// One byte on every connection still open; returns how many are open.
int dribble(std::vector<SlowConnection>& slow) {
  int open = 0;
  for (SlowConnection& connection : slow) {
    if (connection.closed) continue;
    connection.closed = ended_by_server(connection.fd) ||
                        ::send(connection.fd, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1;
    if (!connection.closed) ++open;
  }
  return open;
}

TEST(SlowClientsTest, AreTurnedAwayOrClosedAtTheirDeadlineWhileOthersAreAnswered) {
  ServerConfig config = test_server_config();
  config.max_connections = 24;
  config.max_connections_per_ip = 8;
  config.connection_timeout_s = 2;  // never reached: a byte comes every 200 ms
  config.request_timeout_s = 5;
  RunningService service(config);

  std::vector<SlowConnection> slow;
  for (int a = 0; a < kAddresses; ++a) {
    const std::string address = "127.0.0." + std::to_string(a + 2);
    for (int i = 0; i < kPerAddress; ++i) {
      SlowConnection connection{connect_loopback_from(service.port(), address)};
      const std::string start = slow_start(static_cast<int>(slow.size()));
      ::send(connection.fd, start.data(), start.size(), MSG_NOSIGNAL);
      slow.push_back(connection);
    }
  }
  // The slow clients go on sending, a byte a round, until the server has closed them
  // all; the bound on the rounds is twice the deadline.
  std::atomic<int> open{static_cast<int>(slow.size())};
  std::atomic<int> rounds{0};
  std::thread attack([&] {
    for (int round = 0; round < 2 * 5000 / kRoundMs && open > 0; ++round) {
      open = dribble(slow);
      ++rounds;
      ::usleep(kRoundMs * 1000);
    }
  });
  // What the pool cannot hold is turned away rather than left waiting: it is gone while
  // the slow ones the pool holds are still there.
  EXPECT_TRUE(px::test::pump_until(
      [&] { return open.load() <= static_cast<int>(config.max_connections); }, [] {}))
      << "the surplus was never turned away";
  EXPECT_GT(open.load(), 0);

  // An honest client is answered while the slow ones still hold the pool, before their
  // deadline frees it: a round after its reply they are still open.
  const Exchange honest = exchange(
      service.port(),
      "GET /get_questions.php?count=0 HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  const int answered_at = rounds.load();
  const std::vector<HttpReply> replies = parse_replies(honest.received);
  EXPECT_EQ(replies.size(), 1u);
  if (!replies.empty()) {
    EXPECT_EQ(replies[0].status, 200);
  }
  EXPECT_TRUE(px::test::pump_until([&] { return rounds.load() > answered_at; }, [] {}));
  EXPECT_GT(open.load(), 0) << "the honest client was answered only once the pool was free";

  attack.join();
  EXPECT_EQ(open.load(), 0);
  for (const SlowConnection& connection : slow) ::close(connection.fd);
}

}  // namespace
}  // namespace pondrix::content::test
