#pragma once
// What carries the HTTP client's transfers: libcurl's multi interface on the desktop
// (curl_transport.cpp), the browser's fetch() in the browser
// (backends/web/fetch_http_client.cpp). The client (http_client.cpp) keeps the queue,
// the request log, the checks made before a request leaves and every outcome's rules;
// a transport only moves bytes into HttpTransfer::take() and says how each transfer
// ended.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/http_client.h"
#include "platform/http_transfer.h"

namespace px {

// Where the answer's body goes, which decides the transfer's bounds.
enum class HttpBodyKind {
  reply,     // a GET's or POST's whole body, bounded, before the reply deadline
  streamed,  // a streamed GET's, to its reader as it arrives
  file,      // a download's, into its `.part` file
};

struct HttpRequestLine {
  const char* method = "GET";
  std::string url;
  std::vector<HttpHeader> headers;
  const std::string* body = nullptr;  // POST
  HttpBodyKind kind = HttpBodyKind::reply;
};

class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  // A transfer of `request`, set up with the limits, not started yet. `max_bytes` is
  // the body's bound; none for a streamed GET.
  virtual std::unique_ptr<HttpTransfer> open(const HttpRequestLine& request,
                                             std::optional<uint64_t> max_bytes) = 0;
  // Starts it; why not, when it cannot start (it is then dropped unstarted).
  virtual std::string start(HttpTransfer& t) = 0;
  // Moves the bytes that are ready without waiting, and sets `end` on every transfer
  // that is over. It must not be destroyed before the transfers it opened.
  virtual void drive() = 0;
  // Offers again the bytes of a transfer that take() told to come later; they may be
  // taken at once, from within this call.
  virtual void resume(HttpTransfer& t) = 0;
};

std::unique_ptr<HttpTransport> make_http_transport(const HttpLimits& limits);

}  // namespace px
