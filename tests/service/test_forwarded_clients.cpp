// Clients behind a trusted proxy: its X-Forwarded-For names the client for the
// per-address limits and the access log; anyone else's is ignored, and so is a header
// that does not parse. The proxy's own connections are not held to the per-address
// cap, its clients are.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "service/http/forwarded_client.h"
#include "service/service_log.h"
#include "tests/service/http_exchange.h"
#include "tests/service/running_service.h"
#include "tests/service/tool_process.h"
#include "tests/support/temp_dir.h"

namespace pondrix::content::test {
namespace {

// What went to standard error since CaptureStderr, the held access lines with it.
std::string captured_log() {
  // The flush has to come before the capture ends; otherwise the held lines would be missing here
  // and could turn up in a later capture.
  flush_log();
  return ::testing::internal::GetCapturedStderr();
}

// One case: the connection's peer, the header it sent and the client expected. The header is a
// std::string because one case holds a NUL and others are built at run time.
struct Forwarded {
  const char* name;
  const char* peer;
  std::string forwarded_for;
  const char* client;
};

TEST(ForwardedClientTest, IsTheFirstUntrustedAddressFromTheRightOfATrustedPeersHeader) {
  // 172.16.0.0/12 written IPv4-mapped.
  const TrustedProxies proxies = TrustedProxies::parse(
      "127.0.0.1, 10.0.0.2,2001:db8::2, 192.168.1.0/24,fd00::/8, ::ffff:172.16.0.0/108");
  std::string many_hops = "203.0.113.7";
  for (int i = 0; i < 40; ++i) many_hops += ", 10.0.0.2";
  const Forwarded cases[] = {
      {"one hop", "127.0.0.1", "203.0.113.7", "203.0.113.7"},
      {"what the client wrote stays left", "127.0.0.1", "198.51.100.1, 203.0.113.7", "203.0.113.7"},
      {"a chain of trusted proxies", "127.0.0.1", "203.0.113.7,10.0.0.2", "203.0.113.7"},
      {"a trusted IPv6 peer", "2001:db8::2", "2001:DB8:0:0::9", "2001:db8::9"},
      {"an IPv4-mapped client", "127.0.0.1", "::ffff:203.0.113.7", "203.0.113.7"},
      {"every hop trusted", "127.0.0.1", "10.0.0.2", "127.0.0.1"},
      {"an untrusted peer", "127.0.0.9", "203.0.113.7", "127.0.0.9"},
      {"no header", "127.0.0.1", "", "127.0.0.1"},
      {"with a port", "127.0.0.1", "203.0.113.7:443", "127.0.0.1"},
      {"in brackets", "127.0.0.1", "[2001:db8::9]", "127.0.0.1"},
      {"a name", "127.0.0.1", "unknown", "127.0.0.1"},
      {"an empty entry", "127.0.0.1", "198.51.100.1,,203.0.113.7", "127.0.0.1"},
      {"a trailing comma", "127.0.0.1", "203.0.113.7,", "127.0.0.1"},
      {"two addresses without a comma", "127.0.0.1", "198.51.100.1 203.0.113.7", "127.0.0.1"},
      {"a malformed entry on the left", "127.0.0.1", "x, 203.0.113.7", "127.0.0.1"},
      {"a zone", "127.0.0.1", "fe80::1%eth0", "127.0.0.1"},
      {"a NUL", "127.0.0.1", std::string("203.0.113.7\0", 12), "127.0.0.1"},
      {"too many hops", "127.0.0.1", many_hops, "127.0.0.1"},
      {"too long", "127.0.0.1", std::string(3000, ' ') + "203.0.113.7", "127.0.0.1"},
      {"next to a trusted address", "10.0.0.3", "203.0.113.7", "10.0.0.3"},
      {"a peer in a trusted network", "192.168.1.77", "203.0.113.7", "203.0.113.7"},
      {"the network's first address", "192.168.1.0", "203.0.113.7", "203.0.113.7"},
      {"the network's last address", "192.168.1.255", "203.0.113.7", "203.0.113.7"},
      {"just below the network", "192.168.0.255", "203.0.113.7", "192.168.0.255"},
      {"just above the network", "192.168.2.0", "203.0.113.7", "192.168.2.0"},
      {"hops in the network are proxies", "127.0.0.1", "203.0.113.7, 192.168.1.5,192.168.1.6",
       "203.0.113.7"},
      {"an IPv4-mapped hop in the network", "127.0.0.1", "203.0.113.7, ::ffff:192.168.1.5",
       "203.0.113.7"},
      {"the IPv6 address of the network's bits", "127.0.0.1", "203.0.113.7, ::c0a8:105",
       "::192.168.1.5"},
      {"a peer in a trusted IPv6 network", "fd12:3456::1", "2001:db8::9", "2001:db8::9"},
      {"the IPv6 network's last address", "fdff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", "2001:db8::9",
       "2001:db8::9"},
      {"just below the IPv6 network", "fcff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", "2001:db8::9",
       "fcff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"},
      {"just above the IPv6 network", "fe00::", "2001:db8::9", "fe00::"},
      {"an IPv4 peer in a network written mapped", "172.31.255.255", "203.0.113.7", "203.0.113.7"},
      {"just below the network written mapped", "172.15.255.255", "203.0.113.7", "172.15.255.255"},
      {"just above the network written mapped", "172.32.0.0", "203.0.113.7", "172.32.0.0"},
  };
  // EXPECT with the case's name lets one run report every failing case.
  for (const Forwarded& c : cases) {
    EXPECT_EQ(forwarded_client(c.peer, c.forwarded_for, proxies), c.client) << c.name;
  }
}

// A Unix socket's peers have no address: the entry "unix" trusts them, and no address
// is one of them; nor can a header claim to have come through one.
TEST(ForwardedClientTest, TheUnixEntryTrustsTheSocketsPeersAndNothingElse) {
  const TrustedProxies unix_only = TrustedProxies::parse("unix");
  const TrustedProxies loopback = TrustedProxies::parse("127.0.0.1");
  // A list of "unix" alone holds no address but still counts as non-empty.
  EXPECT_FALSE(unix_only.empty());
  EXPECT_EQ(forwarded_client(kUnixPeer, "203.0.113.7", unix_only), "203.0.113.7");
  EXPECT_EQ(forwarded_client("127.0.0.1", "203.0.113.7", unix_only), "127.0.0.1");
  // Trust in loopback does not extend to the socket: its peers need their own entry, though both
  // are local.
  EXPECT_EQ(forwarded_client(kUnixPeer, "203.0.113.7", loopback), kUnixPeer);
  // In a header, "unix" is no address, so it makes the header malformed and the peer stays the
  // client, even though the list trusts that peer.
  EXPECT_EQ(forwarded_client(kUnixPeer, "203.0.113.7, unix", unix_only), kUnixPeer);
  EXPECT_EQ(forwarded_client(kUnixPeer, "203.0.113.7", TrustedProxies::parse("10.0.0.0/8, unix")),
            "203.0.113.7");
  // With no address to reduce to a key, the peer name passes through unchanged.
  EXPECT_EQ(client_key_of(kUnixPeer), kUnixPeer);
  EXPECT_TRUE(is_local_peer(kUnixPeer));
}

// What parse refused the list with; empty when it took it.
std::string refusal(std::string_view list) {
  try {
    TrustedProxies::parse(list);
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
  // A list wrongly accepted gives an empty string, in which no expected part can be found, so the
  // case fails.
  return {};
}

TEST(ForwardedClientTest, ProxyListRefusesWhatIsNoAddressOrNetwork) {
  struct Refused {
    const char* list;
    const char* said;  // a part of the message
  };
  const Refused cases[] = {
      {"127.0.0.1,nginx", "\"nginx\" is not a numeric IPv4 or IPv6 address"},
      {"nginx/8", "\"nginx/8\" is not a numeric"},
      {"10.0.0.0/33", "\"10.0.0.0/33\" needs a prefix length from 1 to 32"},
      {"fd00::/129", "\"fd00::/129\" needs a prefix length from 1 to 128"},
      {"10.0.0.0/", "\"10.0.0.0/\" needs a prefix length"},
      {"10.0.0.0/x", "\"10.0.0.0/x\" needs a prefix length"},
      {"10.0.0.0/8x", "\"10.0.0.0/8x\" needs a prefix length"},
      {"10.0.0.0/-8", "\"10.0.0.0/-8\" needs a prefix length"},
      {"10.0.0.0/+8", "\"10.0.0.0/+8\" needs a prefix length"},
      {"10.0.0.0/08", "\"10.0.0.0/08\" needs a prefix length"},
      {"10.0.0.0/ 8", "\"10.0.0.0/ 8\" needs a prefix length"},
      {"10.0.0.0/8/8", "\"10.0.0.0/8/8\" needs a prefix length"},
      {"10.0.0.0/4294967304", "\"10.0.0.0/4294967304\" needs a prefix length"},
      {"10.0.0.0 /8", "\"10.0.0.0 /8\" is not a numeric"},
      {"10.0.0.1/8", "\"10.0.0.1/8\" has bits set past its prefix: the network is 10.0.0.0/8"},
      {"192.168.1.130/25", "the network is 192.168.1.128/25"},
      {"fd00::1/8", "\"fd00::1/8\" has bits set past its prefix: the network is fd00::/8"},
      {"::ffff:10.0.0.1/104", "the network is ::ffff:10.0.0.0/104"},
      {"0.0.0.0/0", "\"0.0.0.0/0\" would trust every peer"},
      {"::/0", "\"::/0\" would trust every peer"},
      {"::ffff:0.0.0.0/96", "\"::ffff:0.0.0.0/96\" would trust every peer"},
      {"127.0.0.1,,10.0.0.2", "entry 2 of the list is empty"},
      {",127.0.0.1", "entry 1 of the list is empty"},
      {" ", "entry 1 of the list is empty"},
      {"127.0.0.1,", "the list ends in an empty entry"},
  };
  for (const Refused& c : cases) {
    // Only a part of the message is compared, so its wording around that part may change freely.
    EXPECT_NE(refusal(c.list).find(c.said), std::string::npos)
        << c.list << " was refused with: " << refusal(c.list);
  }
}

TEST(ForwardedClientTest, ProxyListTakesNetworksAndAddresses) {
  struct Taken {
    const char* list;
    const char* inside;
    const char* outside;
  };
  const Taken cases[] = {
      {"10.0.0.0/8", "10.255.255.255", "11.0.0.0"},
      {"10.0.0.2/32", "10.0.0.2", "10.0.0.3"},
      {"2001:db8::2/128", "2001:db8::2", "2001:db8::3"},
      {"::1", "::1", "::2"},
      {"128.0.0.0/1", "255.255.255.255", "127.255.255.255"},
      {"8000::/1", "ffff::", "7fff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"},
      {"192.0.2.0/31", "192.0.2.1", "192.0.2.2"},
      {"2001:db8::/33", "2001:db8:7fff::1", "2001:db8:8000::"},
      {"::ffff:10.0.0.2", "10.0.0.2", "10.0.0.3"},
      {"::ffff:10.0.0.0/104", "10.1.2.3", "::a01:203"},
      {"10.0.0.0/8", "10.1.2.3", "::a01:203"},
      {"", "", "127.0.0.1"},
  };
  for (const Taken& c : cases) {
    const TrustedProxies proxies = TrustedProxies::parse(c.list);
    // The empty list holds nothing, so its case has no inside address to check.
    if (*c.inside) {
      EXPECT_TRUE(proxies.contains(c.inside)) << c.list << " holds " << c.inside;
    }
    EXPECT_FALSE(proxies.contains(c.outside)) << c.list << " does not hold " << c.outside;
  }
  EXPECT_TRUE(TrustedProxies::parse("").empty());
}

// An operator's typo is told at start, with the network meant, and the service does
// not start; a list mixing networks and addresses starts it.
TEST(TrustedProxyOptionTest, ServeRefusesAMisspeltNetworkAndTakesAMixedList) {
  px::test::TempDir data;
  const ToolRun typo = run_tool(
      {"serve", "--data", data.path().string(), "--port", "0", "--trusted-proxy", "10.0.0.1/8"});
  // Exit code 2 and the message come from a process that ended by itself, before it served
  // anything.
  EXPECT_EQ(typo.exit_code, 2) << typo.err;
  EXPECT_NE(typo.err.find("--trusted-proxy: \"10.0.0.1/8\" has bits set past its prefix: the "
                          "network is 10.0.0.0/8"),
            std::string::npos)
      << typo.err;
  // The same data folder is used again, so this also shows that the refused start left nothing
  // that blocks a proper one.
  ServingTool serving({"serve", "--data", data.path().string(), "--port", "0", "--trusted-proxy",
                       "10.0.0.0/8, 127.0.0.1,fd00::/8"});
  EXPECT_TRUE(serving.first_line().starts_with("listening on")) << serving.first_line();
  EXPECT_EQ(serving.stop(SIGTERM), 0);
}

// Returns what follows "client=" in the first access line, up to the next space, or an empty
// string when there is no such line. Callers capture one request at a time, so the first line is
// the one they mean.
std::string client_in_log(const std::string& log) {
  const size_t at = log.find("access client=");
  if (at == std::string::npos) return {};
  const size_t start = at + std::string("access client=").size();
  // Should no space follow, find gives npos and the count stays huge, which substr cuts at the end
  // of the log.
  return log.substr(start, log.find(' ', start) - start);
}

// One request as sent: the loopback address it comes from, its header if any, and the client the
// log should name.
struct Sender {
  const char* name;
  const char* source;
  const char* forwarded;  // nullptr: no header
  const char* client;
};

// Seen where an operator sees it: the client the access log names. third_client is
// the one named for 127.0.0.3, an address of the loopback network that the proxy
// list may or may not hold.
void expect_clients_in_log(const RunningService& service, const char* third_client) {
  const Sender senders[] = {
      {"trusted peer", "127.0.0.1", "203.0.113.7", "203.0.113.7"},
      {"trusted peer, forged hop on the left", "127.0.0.1", "192.0.2.66, 203.0.113.7",
       "203.0.113.7"},
      {"untrusted peer", "127.0.0.4", "203.0.113.7", "127.0.0.4"},
      {"trusted peer, malformed header", "127.0.0.1", "203.0.113.7:80", "127.0.0.1"},
      {"trusted peer, no header", "127.0.0.1", nullptr, "127.0.0.1"},
      {"another loopback peer", "127.0.0.3", "203.0.113.7", third_client},
  };
  for (const Sender& sender : senders) {
    SCOPED_TRACE(sender.name);
    // The head is left open, without its blank line, so that the forwarded header can still be
    // added; the "\r\n" passed to exchange_from ends it.
    std::string request = "GET /get_block.php HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (sender.forwarded) request += std::string("X-Forwarded-For: ") + sender.forwarded + "\r\n";
    ::testing::internal::CaptureStderr();
    exchange_from(service.port(), sender.source, request + "\r\n");
    // The log is captured anew for each sender, so a line from an earlier one cannot satisfy this
    // check.
    EXPECT_EQ(client_in_log(captured_log()), sender.client);
  }
}

// A network that holds the proxy trusts it as naming its address does.
TEST(ForwardedClientServiceTest, TakesTheHeaderOnlyFromATrustedPeer) {
  const struct {
    const char* list;
    const char* third_client;
  } lists[] = {{"127.0.0.1", "127.0.0.3"}, {"127.0.0.0/30", "203.0.113.7"}};
  for (const auto& list : lists) {
    SCOPED_TRACE(list.list);
    ServerConfig config = test_server_config();
    config.trusted_proxies = TrustedProxies::parse(list.list);
    RunningService service(config);
    expect_clients_in_log(service, list.third_client);
  }
}

// The registration allowance is the forwarded client's: one client used up does not
// use up another behind the same proxy.
TEST(ForwardedClientServiceTest, RegistrationAllowanceIsEachForwardedClients) {
  ServerConfig config = test_server_config();
  config.trusted_proxies = TrustedProxies::parse("127.0.0.1");
  RunningService service(config);
  // Registers device n as the given client and returns the status, or 0 when no reply came, which
  // matches none of the expected statuses. Each n gives its own token and hwid, so no request
  // repeats an earlier device and only the client address is shared.
  const auto register_from = [&](const std::string& client, int n) {
    const std::string body = "{\"request\":{\"application\":\"ABCDE-12345\",\"push_token\":\"t" +
                             std::to_string(n) + "\",\"language\":\"en\",\"hwid\":\"d" +
                             std::to_string(n) + "\",\"timezone\":0,\"device_type\":3}}";
    const std::string request =
        "POST /json/1.3/registerDevice HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
        "X-Forwarded-For: " +
        client + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    const std::vector<HttpReply> replies =
        parse_replies(exchange(service.port(), request).received);
    return replies.empty() ? 0 : replies[0].status;
  };
  ::testing::internal::CaptureStderr();
  int accepted = 0;
  // One request more than the allowance: 20 of the 21 are to be accepted.
  for (int n = 0; n < 21; ++n) accepted += register_from("203.0.113.7", n) == 200 ? 1 : 0;
  const int other = register_from("203.0.113.8", 99);
  // Asked after the other client was accepted, so the 429 shows that the other's success did not
  // renew this client's allowance.
  const int again = register_from("203.0.113.7", 100);
  // The text is not needed; the call ends the capture and keeps the access lines of these requests
  // out of the test's output.
  captured_log();
  EXPECT_EQ(accepted, 20);
  EXPECT_EQ(again, 429);
  EXPECT_EQ(other, 200);
}

// True once "100 Continue" has come, within a few seconds.
bool read_continue(int fd) {
  std::string received;
  // At most 50 waits of 100 ms, about five seconds in all, ending early once the blank line after
  // the head has come.
  for (int i = 0; i < 50 && received.find("\r\n\r\n") == std::string::npos; ++i) {
    pollfd poller{fd, POLLIN, 0};
    // A timeout or an interrupted poll uses up one try and does not fail the wait.
    if (::poll(&poller, 1, 100) <= 0) continue;
    char buffer[256];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    received.append(buffer, static_cast<size_t>(n));
  }
  // A final reply such as a 429 also ends the loop but does not start with 100, so it counts as a
  // failure, as does running out of tries.
  return received.starts_with("HTTP/1.1 100");
}

// Every client of a proxy shares its address: the proxy may open more connections
// than one address may, while its clients each keep to the allowance in requests.
TEST(ForwardedClientServiceTest, TheProxyIsNotCappedItsClientsAre) {
  ServerConfig config = test_server_config();
  config.max_connections_per_ip = 2;
  // Long enough that the connections held open here are not timed out in the middle of the test.
  config.connection_timeout_s = 30;
  config.trusted_proxies = TrustedProxies::parse("127.0.0.1");
  RunningService service(config);
  const std::string keep_alive = "GET /get_questions.php HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  std::vector<int> proxy;
  // Four connections are twice the cap of 2. Each completes a request, which shows that the server
  // took it up and did not merely let it connect.
  for (int i = 0; i < 4; ++i) {
    proxy.push_back(connect_loopback(service.port()));
    EXPECT_EQ(request_on(proxy.back(), keep_alive).status, 200) << "proxy connection " << i;
  }
  std::vector<int> direct;
  for (int i = 0; i < 2; ++i) {
    direct.push_back(connect_loopback_from(service.port(), "127.0.0.5"));
    EXPECT_EQ(request_on(direct.back(), keep_alive).status, 200);
  }
  EXPECT_TRUE(exchange_from(service.port(), "127.0.0.5", keep_alive, 5).closed_by_server)
      << "a third connection of an untrusted address";

  // Two requests of one forwarded client in progress: their heads are in, which the
  // server tells by asking for the bodies, and the bodies are not.
  const std::string started =
      "POST /json/1.3/registerDevice HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Forwarded-For: "
      "203.0.113.7\r\nExpect: 100-continue\r\nContent-Length: 10\r\n\r\n";
  // The announced ten bytes of body are never sent, so both requests stay in progress and use up
  // the allowance of 2 for 203.0.113.7.
  for (int i = 0; i < 2; ++i) {
    ::send(proxy[i], started.data(), started.size(), MSG_NOSIGNAL);
    // Waiting for the interim reply makes sure that the server has read this head before the third
    // request goes out; otherwise that one could arrive first and be accepted.
    EXPECT_TRUE(read_continue(proxy[i])) << "in progress " << i;
  }
  const std::string from =
      "GET /get_questions.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
      "Connection: close\r\nX-Forwarded-For: ";
  const std::vector<HttpReply> third =
      parse_replies(exchange(service.port(), from + "203.0.113.7\r\n\r\n").received);
  const std::vector<HttpReply> other =
      parse_replies(exchange(service.port(), from + "203.0.113.8\r\n\r\n").received);
  ASSERT_EQ(third.size(), 1u);
  // The proxy's address may open this further connection, so the refusal comes as a 429 reply to
  // the request and not as a closed connection.
  EXPECT_EQ(third[0].status, 429);
  ASSERT_EQ(other.size(), 1u);
  // Another client behind the same proxy is served while the first is at its limit, so requests
  // are counted by forwarded client.
  EXPECT_EQ(other[0].status, 200);
  // The proxy's connections have to stay open until here: closing them earlier would end the
  // unfinished requests and free the client's allowance.
  for (int fd : proxy) ::close(fd);
  for (int fd : direct) ::close(fd);
}

}  // namespace
}  // namespace pondrix::content::test
