#pragma once
// The HTTP front of the content service on libmicrohttpd, set up for hostile
// clients: bounded connections overall and per address, a time-out for idle
// connections and a deadline for the whole of each request, bounded headers and
// bodies, request heads checked for shapes a proxy could frame differently, and a
// fixed pool of threads. Every request ends in one access-log line and in the
// metrics that GET /metrics shows.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "service/http/access_log.h"
#include "service/http/forwarded_client.h"

namespace pondrix::content {

class ContentRoutes;

struct ServerConfig {
  std::string bind_address = "127.0.0.1";
  uint16_t port = 8765;  // 0: any free port, see ContentServer::port()
  // A Unix socket's path to listen on instead of the address and port, for a proxy on
  // this machine; its peers are all the client kUnixPeer.
  std::string listen_socket;
  unsigned listen_socket_mode = 0660;  // the socket file's permission bits
  std::string base_path = "/";
  unsigned threads = 4;
  unsigned max_connections = 512;
  // Open connections from one address; behind a trusted proxy, requests in progress
  // from one forwarded client (the proxy's own connections are not capped).
  unsigned max_connections_per_ip = 64;
  TrustedProxies trusted_proxies;  // peers whose X-Forwarded-For names the client
  AccessLogLevel access_log = LogLevel::info;
  unsigned connection_timeout_s = 15;      // a connection silent this long is closed
  unsigned request_timeout_s = 30;         // a whole request must have arrived within this
  size_t header_memory_bytes = 32 * 1024;  // request line and headers of one request
  size_t max_body_bytes = 16 * 1024;       // larger bodies are answered 413
};

// A base path as "/" or "/a/b/"; an empty string when it holds anything but plain
// segments of [A-Za-z0-9._~-].
std::string normalise_base_path(const std::string& base_path);

class ContentServer {
 public:
  // Starts serving at once; throws std::runtime_error when the address cannot be
  // bound or the configuration is unusable. routes must outlive the server.
  ContentServer(ServerConfig config, ContentRoutes& routes);
  ~ContentServer();  // stops and waits for the request threads
  ContentServer(const ContentServer&) = delete;
  ContentServer& operator=(const ContentServer&) = delete;

  uint16_t port() const;  // 0 on a Unix socket
  // http://HOST:PORT/BASE/, the address the app is given; http://localhost/BASE/ on a
  // Unix socket, as curl --unix-socket takes it.
  std::string url() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pondrix::content
