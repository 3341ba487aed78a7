#pragma once
// A deliberately plain HTTP client on raw sockets, so that tests can send exactly the
// bytes they mean (malformed, oversized, never-ending) and see every byte that comes
// back, including a second reply that should not be there.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pondrix::content::test {

struct HttpReply {
  int status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

struct Exchange {
  std::string received;
  bool closed_by_server = false;  // the server ended the connection (EOF or reset)
};

// Connects to 127.0.0.1:port, sends request (stopping early if the server closes),
// then reads until the server closes or read_timeout_s passes.
Exchange exchange(uint16_t port, std::string_view request, int read_timeout_s = 30);
// The same from another loopback address (see connect_loopback_from).
Exchange exchange_from(uint16_t port, const std::string& source_address, std::string_view request,
                       int read_timeout_s = 30);

// The same on a connected socket, which it closes.
Exchange exchange_on(int fd, std::string_view request, int read_timeout_s = 30);
// A socket connected to the service's Unix socket at socket_path.
int connect_unix(const std::string& socket_path);

// The replies found one after another in the received bytes.
std::vector<HttpReply> parse_replies(std::string_view received);

HttpReply http_get(uint16_t port, const std::string& target);
HttpReply http_post(uint16_t port, const std::string& target, const std::string& body);
// A request without a body, of any method, with extra header lines ("Range: bytes=0-9").
HttpReply http_request(uint16_t port, const std::string& method, const std::string& target,
                       const std::vector<std::string>& header_lines);
// A GET through the service's Unix socket, with extra header lines.
HttpReply unix_get(const std::string& socket_path, const std::string& target,
                   const std::vector<std::string>& header_lines = {});

// A connected socket, for tests that hold connections open.
int connect_loopback(uint16_t port);
// The same from another loopback address (127.0.0.2 and on), so that one test can act
// as several clients.
int connect_loopback_from(uint16_t port, const std::string& source_address);

// Sends one request on an open (kept-alive) connection and reads its whole reply.
HttpReply request_on(int fd, const std::string& request);

}  // namespace pondrix::content::test
