#pragma once
// What carries the HTTP client's transfers: libcurl's multi interface on the desktop
// (curl_transport.cpp), the browser's fetch() in the browser
// (backends/web/fetch_http_client.cpp). The client (http_client.cpp) keeps the queue,
// the request log, the checks made before a request leaves and every outcome's rules;
// a transport only moves bytes into HttpTransfer::take() and says how each transfer
// ended.

#include <memory>
#include <string>
#include <vector>

#include "platform/http_client.h"
#include "platform/http_transfer.h"

namespace px {

struct HttpRequestLine {
  const char* method = "GET";
  std::string url;
  std::vector<HttpHeader> headers;
  const std::string* body = nullptr;  // POST
  bool is_reply = true;               // GET or POST; false for a download
};

class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  // A transfer of `request`, set up with the limits, not started yet.
  virtual std::unique_ptr<HttpTransfer> open(const HttpRequestLine& request,
                                             uint64_t max_bytes) = 0;
  // Starts it; why not, when it cannot start (it is then dropped unstarted).
  virtual std::string start(HttpTransfer& t) = 0;
  // Moves the bytes that are ready without waiting, and sets `end` on every transfer
  // that is over. It must not be destroyed before the transfers it opened.
  virtual void drive() = 0;
};

std::unique_ptr<HttpTransport> make_http_transport(const HttpLimits& limits);

}  // namespace px
