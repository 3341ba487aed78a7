// The guard's choices on real sockets (socket pairs stand in for connections): whom a
// full pool turns away, whose place a newcomer takes, and which connections its
// deadline closes.

#include "service/http/connection_guard.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace pondrix::content::test {
namespace {

// One end is the guard's, the other the "client's", which sees the shutdown.
struct Pair {
  int server = -1;
  int client = -1;
};

Pair socket_pair() {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
    throw std::runtime_error("socketpair");
  return {fds[0], fds[1]};
}

bool shut(const Pair& pair, int wait_ms = 0) {
  pollfd poller{pair.client, POLLIN, 0};
  if (::poll(&poller, 1, wait_ms) <= 0) return false;
  char byte;
  return ::recv(pair.client, &byte, 1, MSG_DONTWAIT) == 0;
}

class ConnectionGuardTest : public ::testing::Test {
 protected:
  ~ConnectionGuardTest() override {
    for (const Pair& pair : pairs) {
      ::close(pair.server);
      ::close(pair.client);
    }
  }

  // Starts a connection from address, as the server does after admitting it.
  const void* start(ConnectionGuard& guard, const std::string& address) {
    pairs.push_back(socket_pair());
    const void* key = &pairs.back();  // the tests reserve room: the pairs stay put
    guard.started(key, pairs.back().server, address);
    return key;
  }

  std::vector<Pair> pairs;
};

TEST_F(ConnectionGuardTest, AFullPoolTakesANewcomerInPlaceOfTheBusiestAddressOnly) {
  ConnectionGuard guard({4, std::chrono::milliseconds(60000)});
  pairs.reserve(8);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(guard.admit("10.0.0.1"));
    start(guard, "10.0.0.1");
  }
  ASSERT_TRUE(guard.admit("10.0.0.2"));
  start(guard, "10.0.0.2");

  // Full: the busiest address may not add one more.
  EXPECT_FALSE(guard.admit("10.0.0.1"));
  // One that holds two fewer takes the place of the busiest's oldest connection.
  EXPECT_TRUE(guard.admit("10.0.0.2"));
  start(guard, "10.0.0.2");
  EXPECT_TRUE(shut(pairs[0]));
  // Now two each: another from either would only swap places, and is turned away.
  EXPECT_FALSE(guard.admit("10.0.0.2"));
  EXPECT_FALSE(guard.admit("10.0.0.1"));
  for (size_t i = 1; i < pairs.size(); ++i) EXPECT_FALSE(shut(pairs[i])) << i;
}

// Connections taken but not yet started count against their address too, so that
// request threads accepting at once cannot let one address past its cap; a trusted
// proxy's (uncapped) are held only to the pool, and in a full one make room among
// their own.
TEST_F(ConnectionGuardTest, OneAddressKeepsToItsCapWhileAcceptsAreUnderWay) {
  ConnectionGuard guard({8, std::chrono::milliseconds(60000), 2});
  pairs.reserve(8);
  ASSERT_TRUE(guard.admit("10.0.0.1"));
  ASSERT_TRUE(guard.admit("10.0.0.1"));
  EXPECT_FALSE(guard.admit("10.0.0.1")) << "two are under way";
  EXPECT_TRUE(guard.admit("10.0.0.2"));
  start(guard, "10.0.0.1");
  start(guard, "10.0.0.2");
  EXPECT_FALSE(guard.admit("10.0.0.1")) << "one open, one under way";
  start(guard, "10.0.0.1");
  EXPECT_TRUE(guard.admit("10.0.0.2")) << "it holds one";
  start(guard, "10.0.0.2");
  EXPECT_FALSE(guard.admit("10.0.0.2"));
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(guard.admit("127.0.0.1", false)) << i;
    start(guard, "127.0.0.1");
  }
  EXPECT_TRUE(guard.admit("127.0.0.1", false)) << "in place of its own oldest idle one";
  EXPECT_TRUE(shut(pairs[4], 1000));
}

// A trusted proxy whose newcomer finds the pool full: its own oldest idle connection
// makes way, whoever else holds more; with all of its own being served, it is turned
// away, and nobody else's is taken.
TEST_F(ConnectionGuardTest, AProxysNewcomerInAFullPoolTakesThePlaceOfItsOwnOldestIdleOne) {
  ConnectionGuard guard({5, std::chrono::milliseconds(60000)});
  pairs.reserve(8);
  std::vector<const void*> proxy;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(guard.admit("10.0.0.1"));
    start(guard, "10.0.0.1");
  }
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(guard.admit("127.0.0.1", false));
    proxy.push_back(start(guard, "127.0.0.1"));
  }
  guard.request_received(proxy[0]);
  guard.finished(proxy[0]);  // idle since now, after proxy[1]

  ASSERT_TRUE(guard.admit("127.0.0.1", false));
  EXPECT_TRUE(shut(pairs[4], 1000)) << "the proxy's oldest idle connection";
  proxy.push_back(start(guard, "127.0.0.1"));
  EXPECT_FALSE(shut(pairs[3]));

  guard.request_received(proxy[0]);
  guard.request_received(proxy[2]);
  EXPECT_FALSE(guard.admit("127.0.0.1", false)) << "its two open ones are being served";
  for (size_t i : {0, 1, 2, 3, 5}) EXPECT_FALSE(shut(pairs[i])) << i;
}

TEST_F(ConnectionGuardTest, TheDeadlineClosesWaitingConnectionsButNotOnesBeingServed) {
  ConnectionGuard guard({2, std::chrono::milliseconds(100)});
  pairs.reserve(4);
  ASSERT_TRUE(guard.admit("10.0.0.1"));
  const void* served = start(guard, "10.0.0.1");
  guard.request_received(served);
  ASSERT_TRUE(guard.admit("10.0.0.1"));
  start(guard, "10.0.0.1");

  // The waiting one is closed once its deadline passes; within a generous bound.
  EXPECT_TRUE(shut(pairs[1], 10000));
  EXPECT_FALSE(shut(pairs[0], 300));
  // Its reply done, the served one waits for its next request, under a deadline again.
  guard.finished(served);
  EXPECT_TRUE(shut(pairs[0], 10000));
}

}  // namespace
}  // namespace pondrix::content::test
