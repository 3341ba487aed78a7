// HttpClient in the browser, on its fetch(): the same outcomes as the libcurl client
// of the desktop (an HTTP answer of any status is a reply; refused, unreachable, cut
// off or over a bound is an error), the same bounds, counted on the bytes as they
// arrive, and the same `.part`-then-rename downloads. The browser follows redirects
// and checks TLS itself. fetch's promises settle between frames; their outcomes wait
// in the transfer until pump() delivers them, so every callback still runs from pump().

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "platform/http_client.h"
#include "platform/http_request_rules.h"
#include "platform/json.h"

namespace px {
struct FetchTransfer;
}

extern "C" {
// Called by the page's script as the answer arrives; `transfer` is the pointer handed
// to fetch_start. They return 0 to stop the transfer.
EMSCRIPTEN_KEEPALIVE int px_fetch_head(px::FetchTransfer* transfer, int status, double total);
EMSCRIPTEN_KEEPALIVE int px_fetch_chunk(px::FetchTransfer* transfer, const char* data, int n);
EMSCRIPTEN_KEEPALIVE void px_fetch_end(px::FetchTransfer* transfer, int failed);
}

// The script's side is in pondrix_web.js. A transfer cancelled with fetch_cancel
// never calls back again.
EM_JS(void, fetch_start,
      (px::FetchTransfer * transfer, const char* method, const char* url, const char* headers,
       const char* body, int body_size, int has_body),
      { Module.pxWeb.fetchStart(transfer, method, url, headers, body, body_size, has_body); });

EM_JS(void, fetch_cancel, (px::FetchTransfer * transfer), { Module.pxWeb.fetchCancel(transfer); });

namespace px {

namespace {

void remove_quietly(const std::filesystem::path& p) {
  std::error_code ec;
  std::filesystem::remove(p, ec);
}

std::string headers_json(const std::vector<HttpHeader>& headers) {
  nlohmann::json object = nlohmann::json::object();
  for (const auto& h : headers) object[h.name] = h.value;
  return object.dump();
}

}  // namespace

// One request or download; its state is written by the script's callbacks and read by
// pump().
struct FetchTransfer {
  HttpClient::ReplyFn on_reply;        // GET and POST
  HttpClient::DownloadFn on_download;  // downloads
  uint64_t max_bytes = 0;
  std::string body;
  std::FILE* file = nullptr;
  std::filesystem::path part_path, final_path;
  long status = 0;
  uint64_t bytes = 0, total = 0;
  bool began_sent = false, progress_due = false;
  bool over_bound = false, write_failed = false, failed = false, done = false;

  bool is_download() const { return static_cast<bool>(on_download); }
  ~FetchTransfer() {
    if (!done) fetch_cancel(this);
    if (file != nullptr) {
      std::fclose(file);
      remove_quietly(part_path);
    }
  }
};

struct HttpClient::Impl {
  std::filesystem::path temp_dir;
  const FrameClock& clock;
  HttpLimits limits;
  std::vector<std::unique_ptr<FetchTransfer>> transfers;  // in start order
  std::vector<std::function<void()>> deferred;            // outcomes known before any transfer
  std::vector<RequestRecord> log;

  Impl(std::string dir, const FrameClock& frame_clock, HttpLimits l)
      : temp_dir(std::move(dir)), clock(frame_clock), limits(l) {}

  void start(std::unique_ptr<FetchTransfer> t, const char* method, const std::string& url,
             const std::vector<HttpHeader>& headers, const std::string* body) {
    log.push_back({clock.now_ms(), method, url});
    fetch_start(t.get(), method, url.c_str(), headers_json(headers).c_str(),
                body ? body->data() : nullptr, body ? static_cast<int>(body->size()) : 0,
                body ? 1 : 0);
    transfers.push_back(std::move(t));
  }

  static void reply_error(const ReplyFn& fn, std::string message) {
    HttpReply r;
    r.is_error = true;
    r.error = std::move(message);
    fn(r);
  }

  void request(const char* method, const std::string& url, const std::string* body,
               const std::vector<HttpHeader>& headers, ReplyFn on_reply) {
    if (!std::all_of(headers.begin(), headers.end(), is_clean_header)) {
      deferred.push_back([fn = std::move(on_reply)] {
        reply_error(fn, "header with a line break or colon in its name refused");
      });
      return;
    }
    auto t = std::make_unique<FetchTransfer>();
    t->max_bytes = limits.max_body_bytes;
    t->on_reply = std::move(on_reply);
    start(std::move(t), method, url, headers, body);
  }

  static DownloadEvent failure(std::string message) {
    DownloadEvent ev;
    ev.phase = DownloadPhase::ended;
    ev.is_error = true;
    ev.error = std::move(message);
    return ev;
  }

  void download(const std::string& url, const std::string& name, DownloadFn on_event) {
    auto fail_later = [this, &on_event](std::string message) {
      deferred.push_back([fn = std::move(on_event), ev = failure(std::move(message))] { fn(ev); });
    };
    if (!is_plain_file_name(name)) return fail_later("download file name refused");
    auto t = std::make_unique<FetchTransfer>();
    t->max_bytes = limits.max_file_bytes;
    t->final_path = temp_dir / name;
    t->part_path = temp_dir / (name + ".part");
    remove_quietly(t->final_path);
    t->file = std::fopen(t->part_path.c_str(), "wb");
    if (t->file == nullptr) return fail_later("cannot open " + t->part_path.string());
    t->on_download = std::move(on_event);
    start(std::move(t), "GET", url, {}, nullptr);
  }

  void collect_download_events(std::vector<std::function<void()>>& events) {
    for (auto& t : transfers) {
      if (!t->is_download()) continue;
      DownloadEvent ev;
      ev.total = t->total;
      if (!t->began_sent) {
        t->began_sent = true;
        events.push_back([fn = t->on_download, ev] { fn(ev); });
      }
      if (t->progress_due) {
        t->progress_due = false;
        ev.phase = DownloadPhase::progress;
        ev.bytes = t->bytes;
        events.push_back([fn = t->on_download, ev] { fn(ev); });
      }
    }
  }

  static std::string failure_text(const FetchTransfer& t) {
    if (t.over_bound) return "reply over " + std::to_string(t.max_bytes) + " bytes";
    if (t.write_failed) return "cannot write " + t.part_path.string();
    return "no complete answer";
  }

  static std::function<void()> finish_request(FetchTransfer& t) {
    HttpReply r;
    r.status = t.status;
    if (t.failed) {
      r.is_error = true;
      r.error = failure_text(t);
    } else {
      r.body = std::move(t.body);
    }
    return [fn = std::move(t.on_reply), r = std::move(r)] { fn(r); };
  }

  static std::function<void()> finish_download(FetchTransfer& t) {
    const bool closed = std::fclose(t.file) == 0;
    t.file = nullptr;
    DownloadEvent ev;
    ev.phase = DownloadPhase::ended;
    ev.status = t.status;
    ev.bytes = t.bytes;
    ev.total = t.total;
    std::error_code ec;
    if (t.failed || !closed) {
      ev.is_error = true;
      ev.error = closed ? failure_text(t) : "cannot write " + t.part_path.string();
    } else if (t.status < 400) {
      std::filesystem::rename(t.part_path, t.final_path, ec);
      if (ec) {
        ev.is_error = true;
        ev.error = "cannot rename to " + t.final_path.string() + ": " + ec.message();
      } else {
        ev.file = t.final_path.string();
      }
    }
    remove_quietly(t.part_path);
    return [fn = std::move(t.on_download), ev = std::move(ev)] { fn(ev); };
  }

  void pump() {
    std::vector<std::function<void()>> events;
    events.swap(deferred);
    collect_download_events(events);
    for (auto it = transfers.begin(); it != transfers.end();) {
      FetchTransfer& t = **it;
      if (!t.done) {
        ++it;
        continue;
      }
      events.push_back(t.is_download() ? finish_download(t) : finish_request(t));
      it = transfers.erase(it);
    }
    for (auto& deliver : events) deliver();
  }
};

HttpClient::HttpClient(std::string temp_dir, const FrameClock& clock, HttpLimits limits)
    : impl_(std::make_unique<Impl>(std::move(temp_dir), clock, limits)) {}

HttpClient::~HttpClient() = default;

void HttpClient::get(const std::string& url, ReplyFn on_reply, std::vector<HttpHeader> headers) {
  impl_->request("GET", url, nullptr, headers, std::move(on_reply));
}

void HttpClient::post(const std::string& url, std::string body, std::vector<HttpHeader> headers,
                      ReplyFn on_reply) {
  impl_->request("POST", url, &body, headers, std::move(on_reply));
}

void HttpClient::download(const std::string& url, const std::string& file_name,
                          DownloadFn on_event) {
  impl_->download(url, file_name, std::move(on_event));
}

void HttpClient::pump() {
  impl_->pump();
}

size_t HttpClient::in_flight() const {
  return impl_->transfers.size() + impl_->deferred.size();
}

std::vector<RequestRecord> HttpClient::take_log() {
  return std::exchange(impl_->log, {});
}

}  // namespace px

// The answer's status line and declared length: a declared length over the bound
// ends the transfer before its body is read.
int px_fetch_head(px::FetchTransfer* t, int status, double total) {
  t->status = status;
  t->total = total > 0 ? static_cast<uint64_t>(total) : 0;
  if (t->total > t->max_bytes) {
    t->over_bound = true;
    px_fetch_end(t, 1);
    return 0;
  }
  return 1;
}

int px_fetch_chunk(px::FetchTransfer* t, const char* data, int n) {
  const auto size = static_cast<uint64_t>(n);
  if (t->bytes + size > t->max_bytes) {
    t->over_bound = true;
  } else if (t->file != nullptr) {
    t->write_failed = std::fwrite(data, 1, size, t->file) != size;
  } else {
    t->body.append(data, size);
  }
  if (t->over_bound || t->write_failed) {
    px_fetch_end(t, 1);
    return 0;
  }
  t->bytes += size;
  t->progress_due = true;
  return 1;
}

void px_fetch_end(px::FetchTransfer* t, int failed) {
  t->done = true;
  t->failed = failed != 0;
}
