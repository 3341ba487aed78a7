#pragma once
// A small scriptable HTTP server on 127.0.0.1 with an ephemeral port, for network
// tests: script a reply per request target, then read back what arrived.
//
//   px::test::FaultServer server;
//   server.on("/get_block.php", {200, "no data"});
//   server.on("/pkg/pkg_index.zip", px::test::FaultReply(200, zip_bytes).cut_off());
//   client.get(server.url("/get_block.php?id=3"), ...);
//   ... pump ...
//   EXPECT_EQ(server.requests().at(0).target, "/get_block.php?id=3");
//
// A target without a route is answered 404 "not found". Every connection has its own
// thread, so a delayed or never-ending reply holds up no other request. Routes may be
// changed while the server runs; the destructor stops everything, including replies
// that never end.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace px::test {

enum class FaultEnding {
  complete,  // the whole body, then the connection stays usable
  cut_off,   // Content-Length of the whole body, but only its first half, then close
  never,     // the body's bytes (or "x" when empty) trickled at ~10 bytes/s until the
             // server stops; no Content-Length
  paced,     // the whole body, a few bytes at once and as many every 100 ms after (a slow
             // line), with or without its Content-Length
};

// What one route answers. Built and refined in one expression:
//   FaultReply(200, "no data")
//   FaultReply(302).header("Location", "/new")
//   FaultReply(200, zip_bytes).cut_off()
//   FaultReply(200, "late").delayed(std::chrono::milliseconds(500))
struct FaultReply {
  FaultReply(int status_code = 200, std::string body_bytes = {})
      : status(status_code), body(std::move(body_bytes)) {}

  FaultReply& header(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
  }
  FaultReply& delayed(std::chrono::milliseconds wait) {
    delay = wait;
    return *this;
  }
  FaultReply& cut_off() {
    ending = FaultEnding::cut_off;
    return *this;
  }
  FaultReply& never_ending() {
    ending = FaultEnding::never;
    return *this;
  }
  // `bytes_per_step` every 100 ms; without `declare_length`, no Content-Length.
  FaultReply& paced(size_t bytes_per_step, bool declare_length = true) {
    ending = FaultEnding::paced;
    pace_bytes = bytes_per_step > 0 ? bytes_per_step : 1;
    length_declared = declare_length;
    return *this;
  }

  int status;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  std::chrono::milliseconds delay{0};  // wait before answering at all
  FaultEnding ending = FaultEnding::complete;
  size_t pace_bytes = 0;        // paced
  bool length_declared = true;  // paced
};

struct ReceivedRequest {
  std::string method;  // "GET", "POST", ...
  std::string target;  // path and query exactly as received: "/a%20b/x.php?id=&k=v"
  std::vector<std::pair<std::string, std::string>> headers;  // in arrival order
  std::string body;

  std::string path() const;                         // target up to "?"
  std::string header(std::string_view name) const;  // case-insensitive; "" if absent
  bool has_header(std::string_view name) const;
};

class FaultServer {
 public:
  using Handler = std::function<FaultReply(const ReceivedRequest&)>;

  FaultServer();  // listening when constructed; throws std::runtime_error if it cannot
  ~FaultServer();
  FaultServer(const FaultServer&) = delete;
  FaultServer& operator=(const FaultServer&) = delete;

  uint16_t port() const;
  // "http://127.0.0.1:<port>" followed by `target`, which starts with "/".
  std::string url(std::string_view target = "/") const;

  // `target` is a path ("/x.php": any query) or a path with its query ("/x.php?id=3":
  // that query only, compared as received); the path-with-query route wins.
  void on(std::string target, FaultReply reply);
  void on(std::string target, Handler handler);  // called on the connection's thread

  // Requests in the order they were complete (body read), thread-safe.
  std::vector<ReceivedRequest> requests() const;
  size_t request_count() const;
  void clear_requests();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A loopback port where nothing listens (bound to port 0, read, closed again).
uint16_t closed_port();

}  // namespace px::test
