// The HTTP client's transport in the browser: its fetch(). The client's rules hold as
// on the desktop (http_client.cpp, http_transfer.cpp); the bounds are counted on the
// bytes as they arrive, and a declared length over the bound stops the transfer before
// its body. The limits' connect, low-speed and reply deadlines are kept by the script
// (web_fetch.js) as libcurl keeps them on the desktop. The browser follows redirects and
// checks TLS itself. fetch's promises settle between frames; what they report waits in
// the transfer until the client's pump() delivers it, so every callback still runs from
// pump().

#include <emscripten.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/http_transport.h"
#include "platform/json.h"

namespace px {
struct FetchTransfer;
}

extern "C" {
// Called by the page's script as the answer arrives; `transfer` is the pointer handed
// to fetch_start. They return 0 to stop the transfer; px_fetch_chunk returns 2 when the
// chunk was not taken yet: the script offers it again after fetch_resume.
EMSCRIPTEN_KEEPALIVE int px_fetch_head(px::FetchTransfer* transfer, int status, double total);
EMSCRIPTEN_KEEPALIVE int px_fetch_chunk(px::FetchTransfer* transfer, const char* data, int n);
EMSCRIPTEN_KEEPALIVE void px_fetch_end(px::FetchTransfer* transfer, int failed);
}

// The script's side is in web_fetch.js. A transfer cancelled with fetch_cancel never
// calls back again.
EM_JS(void, fetch_start,
      (px::FetchTransfer * transfer, const char* method, const char* url, const char* headers,
       const char* body, int body_size, int has_body, const char* deadlines),
      {
        Module.pxWeb.fetchStart(transfer, method, url, headers, body, body_size, has_body,
                                deadlines);
      });

EM_JS(void, fetch_cancel, (px::FetchTransfer * transfer), { Module.pxWeb.fetchCancel(transfer); });

EM_JS(void, fetch_resume, (px::FetchTransfer * transfer), { Module.pxWeb.fetchResume(transfer); });

namespace px {

// One request or download: what fetch_start needs, and what the script reported.
struct FetchTransfer : HttpTransfer {
  std::string method, url, headers, body, deadlines;
  bool has_body = false, started = false;
  long status = 0;
  uint64_t total = 0;
  std::optional<uint64_t> bound;  // of the body; none for a streamed GET
  bool too_large = false;

  ~FetchTransfer() override {
    if (started && !end) fetch_cancel(this);
  }
  uint64_t declared_length() const override { return total; }
};

namespace {

std::string headers_json(const std::vector<HttpHeader>& headers) {
  nlohmann::json object = nlohmann::json::object();
  for (const auto& h : headers) object[h.name] = h.value;
  return object.dump();
}

// As libcurl is told on the desktop (curl_transport.cpp): only a whole reply has an
// overall deadline; a large archive on a slow line may rightly take longer, and a
// streamed reply's deadline counts from its reader's last progress (the client keeps it).
std::string deadlines_json(const HttpLimits& limits, HttpBodyKind kind) {
  return nlohmann::json{
      {"connect", limits.connect_timeout_ms},
      {"lowSpeedBytes", limits.low_speed_bytes_per_s},
      {"lowSpeedSeconds", limits.low_speed_seconds},
      {"reply", kind == HttpBodyKind::reply ? limits.reply_deadline_ms : 0},
  }
      .dump();
}

class FetchTransport : public HttpTransport {
 public:
  explicit FetchTransport(const HttpLimits& limits) : limits_(limits) {}

  std::unique_ptr<HttpTransfer> open(const HttpRequestLine& request,
                                     std::optional<uint64_t> max_bytes) override {
    auto t = std::make_unique<FetchTransfer>();
    t->bound = max_bytes;
    t->method = request.method;
    t->url = request.url;
    t->headers = headers_json(request.headers);
    t->deadlines = deadlines_json(limits_, request.kind);
    t->has_body = request.body != nullptr;
    if (t->has_body) t->body = *request.body;
    return t;
  }

  std::string start(HttpTransfer& transfer) override {
    auto& t = static_cast<FetchTransfer&>(transfer);
    t.started = true;
    fetch_start(&t, t.method.c_str(), t.url.c_str(), t.headers.c_str(), t.body.data(),
                static_cast<int>(t.body.size()), t.has_body ? 1 : 0, t.deadlines.c_str());
    return {};
  }

  // The script sets `end` as the answer settles.
  void drive() override {}

  void resume(HttpTransfer& transfer) override {
    fetch_resume(&static_cast<FetchTransfer&>(transfer));
  }

 private:
  const HttpLimits limits_;
};

}  // namespace

std::unique_ptr<HttpTransport> make_http_transport(const HttpLimits& limits) {
  return std::make_unique<FetchTransport>(limits);
}

}  // namespace px

// The answer's status line and declared length: a declared length over the bound
// ends the transfer before its body is read.
int px_fetch_head(px::FetchTransfer* t, int status, double total) {
  t->status = status;
  t->total = total > 0 ? static_cast<uint64_t>(total) : 0;
  if (t->bound && t->total > *t->bound) {
    t->too_large = true;
    px_fetch_end(t, 1);
    return 0;
  }
  return 1;
}

int px_fetch_chunk(px::FetchTransfer* t, const char* data, int n) {
  switch (t->take(data, static_cast<size_t>(n))) {
    case px::Take::taken:
      return 1;
    case px::Take::later:
      return 2;
    case px::Take::refused:
      break;
  }
  px_fetch_end(t, 1);
  return 0;
}

void px_fetch_end(px::FetchTransfer* t, int failed) {
  px::HttpEnd end;
  end.complete = failed == 0;
  end.status = t->status;
  end.too_large = t->too_large;
  t->end = std::move(end);
}
