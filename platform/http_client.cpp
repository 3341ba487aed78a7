#include "platform/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <system_error>
#include <utility>

namespace px {

namespace {

constexpr long kMaxRedirects = 5;

void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A download lands in the temporary directory under a name of its own, never a path.
bool is_plain_file_name(std::string_view name) {
  return !name.empty() && name.find_first_of(std::string_view("/\\\0", 3)) == name.npos &&
         name.find("..") == name.npos;
}

bool is_clean_header(const HttpHeader& h) {
  const auto clean = [](const std::string& s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) == s.npos;
  };
  return !h.name.empty() && clean(h.name) && clean(h.value) &&
         h.name.find(':') == std::string::npos;
}

void remove_quietly(const std::filesystem::path& p) {
  std::error_code ec;
  std::filesystem::remove(p, ec);
}

}  // namespace

struct HttpClient::Impl {
  struct Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    ReplyFn on_reply;        // GET and POST
    DownloadFn on_download;  // downloads
    uint64_t max_bytes = 0;
    std::string body;
    std::FILE* file = nullptr;
    std::filesystem::path part_path, final_path;
    uint64_t bytes = 0;
    bool began_sent = false;
    bool progress_due = false;
    bool over_bound = false;
    bool write_failed = false;
    char error[CURL_ERROR_SIZE] = {};

    bool is_download() const { return static_cast<bool>(on_download); }

    ~Transfer() {
      if (easy != nullptr) curl_easy_cleanup(easy);
      curl_slist_free_all(headers);
      if (file != nullptr) {
        std::fclose(file);
        remove_quietly(part_path);
      }
    }
  };

  std::filesystem::path temp_dir;
  const int64_t& now_ms;
  HttpLimits limits;
  CURLM* multi = nullptr;
  std::vector<std::unique_ptr<Transfer>> transfers;  // in start order
  std::vector<std::function<void()>> deferred;       // outcomes known before any transfer
  std::vector<RequestRecord> log;

  Impl(std::string dir, const int64_t& clock, HttpLimits l)
      : temp_dir(std::move(dir)), now_ms(clock), limits(l) {}

  ~Impl() {
    for (auto& t : transfers) curl_multi_remove_handle(multi, t->easy);
    transfers.clear();
    if (multi != nullptr) curl_multi_cleanup(multi);
  }

  // libcurl is started by the first request, not before the first frame.
  void start_curl() {
    if (multi != nullptr) return;
    init_curl_once();
    multi = curl_multi_init();
  }

  static size_t on_write(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t.bytes + n > t.max_bytes) {
      t.over_bound = true;
      return 0;
    }
    if (t.file != nullptr) {
      if (std::fwrite(data, 1, n, t.file) != n) {
        t.write_failed = true;
        return 0;
      }
    } else {
      t.body.append(data, n);
    }
    t.bytes += n;
    t.progress_due = true;
    return n;
  }

  void log_request(const char* method, const std::string& url) {
    log.push_back({now_ms, method, url});
  }

  std::unique_ptr<Transfer> make_transfer(const std::string& url,
                                          const std::vector<HttpHeader>& headers,
                                          uint64_t max_bytes) {
    start_curl();
    auto t = std::make_unique<Transfer>();
    t->easy = curl_easy_init();
    t->max_bytes = max_bytes;
    for (const auto& h : headers)
      t->headers = curl_slist_append(t->headers, (h.name + ": " + h.value).c_str());
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::on_write);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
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
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(max_bytes));
    return t;
  }

  void start(std::unique_ptr<Transfer> t, std::function<void(std::string)> fail) {
    const CURLMcode rc = curl_multi_add_handle(multi, t->easy);
    if (rc != CURLM_OK) {
      deferred.push_back(
          [fail = std::move(fail), msg = std::string(curl_multi_strerror(rc))] { fail(msg); });
      return;
    }
    transfers.push_back(std::move(t));
  }

  static void reply_error(ReplyFn& fn, std::string message) {
    HttpReply r;
    r.is_error = true;
    r.error = std::move(message);
    fn(r);
  }

  void request(const char* method, const std::string& url, std::string* post_body,
               std::vector<HttpHeader> headers, ReplyFn on_reply) {
    if (!std::all_of(headers.begin(), headers.end(), is_clean_header)) {
      deferred.push_back([fn = std::move(on_reply)]() mutable {
        reply_error(fn, "header with a line break or colon in its name refused");
      });
      return;
    }
    log_request(method, url);
    auto t = make_transfer(url, headers, limits.max_body_bytes);
    if (post_body != nullptr) {
      curl_easy_setopt(t->easy, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(post_body->size()));
      curl_easy_setopt(t->easy, CURLOPT_COPYPOSTFIELDS, post_body->data());
    }
    t->on_reply = on_reply;
    start(std::move(t),
          [fn = std::move(on_reply)](std::string msg) mutable { reply_error(fn, std::move(msg)); });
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
    auto t = make_transfer(url, {}, limits.max_file_bytes);
    t->final_path = temp_dir / name;
    t->part_path = temp_dir / (name + ".part");
    remove_quietly(t->final_path);
    t->file = std::fopen(t->part_path.c_str(), "wb");
    if (t->file == nullptr) return fail_later("cannot open " + t->part_path.string());
    log_request("GET", url);
    t->on_download = on_event;
    start(std::move(t), [fn = std::move(on_event)](std::string msg) { fn(failure(msg)); });
  }

  static uint64_t declared_length(CURL* e) {
    curl_off_t length = -1;
    curl_easy_getinfo(e, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    return length > 0 ? static_cast<uint64_t>(length) : 0;
  }

  // Began and progress events of the downloads under way, in start order.
  void collect_download_events(std::vector<std::function<void()>>& events) {
    for (auto& t : transfers) {
      if (!t->is_download()) continue;
      DownloadEvent ev;
      ev.total = declared_length(t->easy);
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

  std::string failure_text(const Transfer& t, CURLcode result) const {
    if (t.over_bound) return "reply over " + std::to_string(t.max_bytes) + " bytes";
    if (t.write_failed) return "cannot write " + t.part_path.string();
    return t.error[0] != '\0' ? std::string(t.error) : curl_easy_strerror(result);
  }

  std::function<void()> finish_request(Transfer& t, CURLcode result, long status) {
    HttpReply r;
    r.status = status;
    if (result == CURLE_OK) {
      r.body = std::move(t.body);
    } else {
      r.is_error = true;
      r.error = failure_text(t, result);
    }
    return [fn = std::move(t.on_reply), r = std::move(r)] { fn(r); };
  }

  std::function<void()> finish_download(Transfer& t, CURLcode result, long status) {
    const bool closed = std::fclose(t.file) == 0;
    t.file = nullptr;
    DownloadEvent ev;
    ev.phase = DownloadPhase::ended;
    ev.status = status;
    ev.bytes = t.bytes;
    ev.total = declared_length(t.easy);
    std::error_code ec;
    if (result != CURLE_OK || !closed) {
      ev.is_error = true;
      ev.error = closed ? failure_text(t, result) : "cannot write " + t.part_path.string();
    } else if (status < 400) {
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

  void collect_done(std::vector<std::function<void()>>& events) {
    if (multi == nullptr) return;
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      CURL* e = msg->easy_handle;
      const CURLcode result = msg->data.result;
      curl_multi_remove_handle(multi, e);
      auto it = std::find_if(transfers.begin(), transfers.end(),
                             [e](const auto& t) { return t->easy == e; });
      if (it == transfers.end()) continue;
      Transfer& t = **it;
      long status = 0;
      curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
      events.push_back(t.is_download() ? finish_download(t, result, status)
                                       : finish_request(t, result, status));
      transfers.erase(it);
    }
  }

  void pump() {
    int running = 0;
    if (multi != nullptr) curl_multi_perform(multi, &running);
    std::vector<std::function<void()>> events;
    events.swap(deferred);
    collect_download_events(events);
    collect_done(events);
    for (auto& deliver : events) deliver();
  }
};

HttpClient::HttpClient(std::string temp_dir, const int64_t& now_ms, HttpLimits limits)
    : impl_(std::make_unique<Impl>(std::move(temp_dir), now_ms, limits)) {}

HttpClient::~HttpClient() = default;

void HttpClient::get(const std::string& url, ReplyFn on_reply, std::vector<HttpHeader> headers) {
  impl_->request("GET", url, nullptr, std::move(headers), std::move(on_reply));
}

void HttpClient::post(const std::string& url, std::string body, std::vector<HttpHeader> headers,
                      ReplyFn on_reply) {
  impl_->request("POST", url, &body, std::move(headers), std::move(on_reply));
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
