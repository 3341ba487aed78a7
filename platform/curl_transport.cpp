// The desktop's HTTP transport: libcurl's multi interface, driven once a frame without
// waiting. Each transfer is an easy handle with every option the client sets; its
// bytes go to HttpTransfer::take(), and its end is read from the multi handle.

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/http_transport.h"

namespace px {

namespace {

constexpr long kMaxRedirects = 5;

void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlTransfer : HttpTransfer {
  CURL* easy = nullptr;
  CURLM* multi = nullptr;  // while added to it
  curl_slist* headers = nullptr;
  char error[CURL_ERROR_SIZE] = {};

  ~CurlTransfer() override {
    if (multi != nullptr) curl_multi_remove_handle(multi, easy);
    if (easy != nullptr) curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
  }

  uint64_t declared_length() const override {
    curl_off_t length = -1;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    return length > 0 ? static_cast<uint64_t>(length) : 0;
  }
};

size_t on_write(char* data, size_t size, size_t count, void* user) {
  const size_t n = size * count;
  switch (static_cast<CurlTransfer*>(user)->take(data, n)) {
    case Take::taken:
      return n;
    case Take::later:  // libcurl keeps the bytes and offers them again once unpaused
      return CURL_WRITEFUNC_PAUSE;
    case Take::refused:
      break;
  }
  return 0;
}

void set_options(CurlTransfer& t, const HttpRequestLine& request, std::optional<uint64_t> max_bytes,
                 const HttpLimits& limits) {
  for (const auto& h : request.headers)
    t.headers = curl_slist_append(t.headers, (h.name + ": " + h.value).c_str());
  CURL* e = t.easy;
  curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.error);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &on_write);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, limits.connect_timeout_ms);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, limits.low_speed_bytes_per_s);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, limits.low_speed_seconds);
  // Refuses a declared length over the bound before the body starts; a reply without
  // one is stopped by on_write.
  if (max_bytes)
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(*max_bytes));
  // Only a whole reply has an overall deadline: a large archive on a slow line may
  // rightly take longer, and a streamed reply's deadline counts from its reader's last
  // progress (the client keeps it).
  if (request.kind == HttpBodyKind::reply)
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, limits.reply_deadline_ms);
  // A reply may come compressed (the catalogue's pictures come a quarter smaller) and
  // reaches on_write decompressed, so the body bound holds for what it decompresses
  // to. Only gzip is asked for: it is what the content service compresses with, and a
  // peer hears no more of the app's own than it needs. Downloads are ZIP archives,
  // which no server compresses again, and their progress is counted against the
  // declared length of the bytes as sent.
  if (request.kind != HttpBodyKind::file) curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "gzip");
  if (request.body != nullptr) {
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
    curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, request.body->data());
  }
}

class CurlTransport : public HttpTransport {
 public:
  explicit CurlTransport(const HttpLimits& limits) : limits_(limits) {}
  ~CurlTransport() override {
    if (multi_ != nullptr) curl_multi_cleanup(multi_);
  }
  CurlTransport(const CurlTransport&) = delete;
  CurlTransport& operator=(const CurlTransport&) = delete;

  std::unique_ptr<HttpTransfer> open(const HttpRequestLine& request,
                                     std::optional<uint64_t> max_bytes) override {
    auto t = std::make_unique<CurlTransfer>();
    t->easy = curl_easy_init();
    set_options(*t, request, max_bytes, limits_);
    return t;
  }

  // libcurl is started by the first request, not before the first frame.
  std::string start(HttpTransfer& transfer) override {
    if (multi_ == nullptr) {
      init_curl_once();
      multi_ = curl_multi_init();
    }
    auto& t = static_cast<CurlTransfer&>(transfer);
    const CURLMcode rc = curl_multi_add_handle(multi_, t.easy);
    if (rc != CURLM_OK) return curl_multi_strerror(rc);
    t.multi = multi_;
    return {};
  }

  void resume(HttpTransfer& transfer) override {
    curl_easy_pause(static_cast<CurlTransfer&>(transfer).easy, CURLPAUSE_CONT);
  }

  void drive() override {
    if (multi_ == nullptr) return;
    int running = 0;
    curl_multi_perform(multi_, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
      if (msg->msg == CURLMSG_DONE) ended(msg->easy_handle, msg->data.result);
    }
  }

 private:
  void ended(CURL* e, CURLcode result) {
    char* user = nullptr;
    curl_easy_getinfo(e, CURLINFO_PRIVATE, &user);
    auto& t = *reinterpret_cast<CurlTransfer*>(user);
    curl_multi_remove_handle(multi_, e);
    t.multi = nullptr;
    HttpEnd end;
    end.complete = result == CURLE_OK;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &end.status);
    end.too_large = result == CURLE_FILESIZE_EXCEEDED;
    if (!end.complete) end.error = t.error[0] != '\0' ? t.error : curl_easy_strerror(result);
    t.end = std::move(end);
  }

  HttpLimits limits_;
  CURLM* multi_ = nullptr;
};

}  // namespace

std::unique_ptr<HttpTransport> make_http_transport(const HttpLimits& limits) {
  return std::make_unique<CurlTransport>(limits);
}

}  // namespace px
