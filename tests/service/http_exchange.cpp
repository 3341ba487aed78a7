/*
 * Opens TCP or Unix sockets to the service, writes requests as raw bytes and splits what comes
 * back into replies. The one-call helpers build a request with "Connection: close", pass it
 * through exchange_on and insist on exactly one reply, while request_on works on a socket the
 * caller keeps open. Both ways gather bytes through read_available into an Exchange, which
 * parse_replies then cuts up. Failed connections and unexpected reply counts are thrown; a server
 * that closes early during exchange_on is only recorded in the Exchange.
 */
#include "tests/service/http_exchange.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace pondrix::content::test {
namespace {

// Takes one chunk of at most 64 KiB, so callers loop. False means either that nothing came in time
// or that the connection ended; closed_by_server tells the two apart.
bool read_available(int fd, Exchange& out, int timeout_ms) {
  pollfd poller{fd, POLLIN, 0};
  if (::poll(&poller, 1, timeout_ms) <= 0) return false;
  char buffer[65536];
  const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
  if (n <= 0) {
    out.closed_by_server = true;
    return false;
  }
  out.received.append(buffer, static_cast<size_t>(n));
  return true;
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// One reply from the front of text; false when no complete head is there.
bool parse_one(std::string_view& text, HttpReply& reply) {
  const size_t head_end = text.find("\r\n\r\n");
  if (!text.starts_with("HTTP/1.") || head_end == std::string_view::npos) return false;
  const std::string_view head = text.substr(0, head_end);
  // The status stands at a fixed place: in "HTTP/1.1 200 OK" characters 9 to 11 are "200".
  reply.status = std::stoi(std::string(head.substr(9, 3)));
  // Starting at the first line break passes over the status line. Each round takes the text
  // between two breaks, and the last header has no break after it, hence the npos case.
  size_t at = head.find("\r\n");
  while (at != std::string_view::npos) {
    const size_t next = head.find("\r\n", at + 2);
    const std::string_view line = head.substr(
        at + 2, next == std::string_view::npos ? std::string_view::npos : next - at - 2);
    const size_t colon = line.find(':');
    if (colon != std::string_view::npos) {
      std::string value(line.substr(colon + 1));
      value.erase(0, value.find_first_not_of(' '));
      // A header that is repeated keeps its last value only.
      reply.headers[lower(std::string(line.substr(0, colon)))] = value;
    }
    at = next;
  }
  text.remove_prefix(head_end + 4);
  const auto length = reply.headers.find("content-length");
  // Without a Content-Length everything left counts as the body, including what might be a further
  // reply. With one, a body that is still arriving is cut to the bytes at hand and the reply still
  // counts as parsed; request_on compares the sizes itself for that reason.
  const size_t body_size = length == reply.headers.end()
                               ? text.size()
                               : std::min(text.size(), std::stoul(length->second));
  reply.body = std::string(text.substr(0, body_size));
  text.remove_prefix(body_size);
  return true;
}

std::string bodiless_request(const std::string& method, const std::string& target,
                             const std::string& host,
                             const std::vector<std::string>& header_lines) {
  std::string request = method + " " + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
  for (const std::string& line : header_lines) request += line + "\r\n";
  return request + "Connection: close\r\n\r\n";
}

}  // namespace

int connect_loopback(uint16_t port) {
  return connect_loopback_from(port, "127.0.0.1");
}

// Binding before connecting fixes the address the service sees as its client; the source port
// stays 0, so the kernel picks one.
int connect_loopback_from(uint16_t port, const std::string& source_address) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in source{};
  source.sin_family = AF_INET;
  if (::inet_pton(AF_INET, source_address.c_str(), &source.sin_addr) != 1 ||
      (source.sin_addr.s_addr & htonl(0xff000000)) != htonl(0x7f000000)) {
    if (fd >= 0) ::close(fd);
    throw std::runtime_error("not a loopback address: " + source_address);
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (fd >= 0) ::close(fd);
    throw std::runtime_error("cannot connect to the service");
  }
  return fd;
}

Exchange exchange(uint16_t port, std::string_view request, int read_timeout_s) {
  return exchange_from(port, "127.0.0.1", request, read_timeout_s);
}

Exchange exchange_from(uint16_t port, const std::string& source_address, std::string_view request,
                       int read_timeout_s) {
  return exchange_on(connect_loopback_from(port, source_address), request, read_timeout_s);
}

int connect_unix(const std::string& socket_path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path must leave room for its terminating zero, which the zeroed address supplies because
  // memcpy copies the characters alone.
  if (socket_path.size() >= sizeof address.sun_path) {
    if (fd >= 0) ::close(fd);
    throw std::runtime_error("socket path too long: " + socket_path);
  }
  std::memcpy(address.sun_path, socket_path.data(), socket_path.size());
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (fd >= 0) ::close(fd);
    throw std::runtime_error("cannot connect to the service at " + socket_path);
  }
  return fd;
}

// Owns fd from here on and closes it before returning.
Exchange exchange_on(int fd, std::string_view request, int read_timeout_s) {
  Exchange out;
  size_t sent = 0;
  while (sent < request.size() && !out.closed_by_server) {
    const size_t piece = std::min<size_t>(16384, request.size() - sent);
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; a SIGPIPE would end
    // the whole test program.
    const ssize_t n = ::send(fd, request.data() + sent, piece, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      out.closed_by_server = true;  // EPIPE or ECONNRESET: the server gave up on us
      break;
    }
    sent += static_cast<size_t>(n);
    // Picks up whatever has arrived between pieces without waiting, so an early refusal or close
    // is noticed before the rest of a large request is sent.
    while (read_available(fd, out, 0)) {
    }
  }
  // The timeout starts afresh with each wait, so a server that keeps sending can hold this loop
  // for longer than read_timeout_s in total.
  while (!out.closed_by_server && read_available(fd, out, read_timeout_s * 1000)) {
  }
  ::close(fd);
  return out;
}

// Stops at the first bytes that do not form a complete head and drops them without an error, so
// garbage or an empty input gives an empty list.
std::vector<HttpReply> parse_replies(std::string_view received) {
  std::vector<HttpReply> replies;
  HttpReply reply;
  while (parse_one(received, reply)) {
    replies.push_back(reply);
    // parse_one adds to the header map, so a reused reply would carry the previous one's headers
    // along.
    reply = HttpReply{};
  }
  return replies;
}

namespace {

HttpReply only_reply(const Exchange& result, const std::string& request) {
  std::vector<HttpReply> replies = parse_replies(result.received);
  if (replies.size() != 1) throw std::runtime_error("expected one reply to " + request);
  return replies.front();
}

}  // namespace

// Leaves fd open for the next request. The reply needs a Content-Length, since on a kept-alive
// connection no EOF marks the end of the body; without that header, at() throws.
HttpReply request_on(int fd, const std::string& request) {
  if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) !=
      static_cast<ssize_t>(request.size())) {
    throw std::runtime_error("cannot send the request");
  }
  Exchange out;
  while (read_available(fd, out, 30000)) {
    // Parses everything received so far again after each chunk, until the body has grown to its
    // announced length.
    const std::vector<HttpReply> replies = parse_replies(out.received);
    if (replies.size() == 1 &&
        replies[0].body.size() == std::stoul(replies[0].headers.at("content-length"))) {
      return replies[0];
    }
  }
  throw std::runtime_error("no complete reply on the connection");
}

HttpReply http_get(uint16_t port, const std::string& target) {
  return http_request(port, "GET", target, {});
}

HttpReply http_request(uint16_t port, const std::string& method, const std::string& target,
                       const std::vector<std::string>& header_lines) {
  return only_reply(exchange(port, bodiless_request(method, target, "127.0.0.1", header_lines)),
                    method + " " + target);
}

HttpReply unix_get(const std::string& socket_path, const std::string& target,
                   const std::vector<std::string>& header_lines) {
  return only_reply(exchange_on(connect_unix(socket_path),
                                bodiless_request("GET", target, "localhost", header_lines)),
                    "GET " + target);
}

HttpReply http_post(uint16_t port, const std::string& target, const std::string& body) {
  const Exchange result = exchange(port, "POST " + target +
                                             " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                                             "Content-Type: application/json\r\nContent-Length: " +
                                             std::to_string(body.size()) + "\r\n\r\n" + body);
  std::vector<HttpReply> replies = parse_replies(result.received);
  if (replies.size() != 1) throw std::runtime_error("expected one reply to POST " + target);
  return replies.front();
}

}  // namespace pondrix::content::test
