/*
 * Runs GETs, POSTs and file downloads side by side on one curl multi handle and turns each result
 * into a callback. A request is checked and logged, then its transfer joins the multi handle; one
 * that cannot start leaves a closure in `deferred` instead. pump() lets curl move bytes, gathers
 * deferred failures, download events and finished transfers into a local list, and calls them only
 * after that. The multi handle does not exist until the first start, so pumping and destruction
 * both allow for null.
 */
#include "platform/http_client_impl.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/http_request_rules.h"

namespace px {

namespace {

void init_curl_once() {
  static std::once_flag once;
  // The setup is for the whole process, so the flag is static: several clients may each own a
  // multi handle, but this runs once.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void reply_error(HttpClient::ReplyFn& fn, std::string message) {
  HttpReply r;
  r.is_error = true;
  r.error = std::move(message);
  fn(r);
}

DownloadEvent failure(std::string message, StorageFailure storage = StorageFailure::none) {
  DownloadEvent ev;
  ev.phase = DownloadPhase::ended;
  ev.is_error = true;
  ev.storage = storage;
  ev.error = std::move(message);
  return ev;
}

std::function<void()> finish_request(HttpTransfer& t, CURLcode result, long status) {
  HttpReply r;
  r.status = status;
  // Whatever status comes with CURLE_OK is a reply, so a 404 passed on that way has is_error false
  // and keeps its body. On failure the body is left out, but a status already received is still
  // reported.
  if (result == CURLE_OK) {
    r.body = std::move(t.body);
  } else {
    r.is_error = true;
    r.error = t.failure_text(result);
  }
  return [fn = std::move(t.on_reply), r = std::move(r)] { fn(r); };
}

std::function<void()> finish_download(HttpTransfer& t, CURLcode result, long status) {
  // Closing flushes the last buffered bytes, so a full disk may show only here, and it must come
  // before the rename. errno is saved before later calls can change it, and `file` is cleared so
  // that the transfer's destructor does not close it again.
  const bool closed = std::fclose(t.file) == 0;
  const int close_errno = errno;
  t.file = nullptr;
  DownloadEvent ev;
  ev.phase = DownloadPhase::ended;
  ev.status = status;
  ev.bytes = t.bytes;
  ev.total = t.declared_length();
  std::error_code ec;
  // A failed close outranks curl's result: even a transfer curl calls complete is then reported as
  // a storage failure.
  if (result != CURLE_OK || !closed) {
    ev.is_error = true;
    ev.error = closed ? t.failure_text(result) : "cannot write " + t.part_path.string();
    ev.storage = closed ? t.storage_failure(result) : storage_failure_of(close_errno);
  } else if (status < 400) {
    // Reached only with a complete, closed file and a status below 400. A completed 404 comes
    // through neither branch: is_error stays false, `file` stays empty and the status tells the
    // caller.
    std::filesystem::rename(t.part_path, t.final_path, ec);
    if (ec) {
      ev.is_error = true;
      ev.storage = storage_failure_of(ec.value());
      ev.error = "cannot rename to " + t.final_path.string() + ": " + ec.message();
    } else {
      ev.file = t.final_path.string();
    }
  }
  // After a successful rename there is nothing left under this name; in the other cases this
  // clears the partial file.
  remove_quietly(t.part_path);
  return [fn = std::move(t.on_download), ev = std::move(ev)] { fn(ev); };
}

}  // namespace

HttpClient::Impl::Impl(std::string dir, const FrameClock& frame_clock, HttpLimits l)
    : temp_dir(std::move(dir)), clock(frame_clock), limits(l) {}

HttpClient::Impl::~Impl() {
  // Easy handles leave the multi handle before their transfers are destroyed, and the multi handle
  // goes last, as libcurl requires. Without a multi handle there are no transfers to walk, since
  // start() adds one only after curl accepted it.
  for (auto& t : transfers) curl_multi_remove_handle(multi, t->easy);
  transfers.clear();
  if (multi != nullptr) curl_multi_cleanup(multi);
}

// libcurl is started by the first request, not before the first frame.
void HttpClient::Impl::start_curl() {
  if (multi != nullptr) return;
  init_curl_once();
  multi = curl_multi_init();
}

void HttpClient::Impl::log_request(const char* method, const std::string& url) {
  log.push_back({clock.now_ms(), method, url});
}

void HttpClient::Impl::start(std::unique_ptr<HttpTransfer> t,
                             std::function<void(std::string)> fail) {
  start_curl();
  const CURLMcode rc = curl_multi_add_handle(multi, t->easy);
  if (rc != CURLM_OK) {
    // Queued, so that the caller hears of the failure from pump() and not from inside its own
    // request call. The transfer itself is destroyed unstarted.
    deferred.push_back(
        [fail = std::move(fail), msg = std::string(curl_multi_strerror(rc))] { fail(msg); });
    return;
  }
  transfers.push_back(std::move(t));
}

void HttpClient::Impl::request(const char* method, const std::string& url, std::string* post_body,
                               std::vector<HttpHeader> headers, ReplyFn on_reply) {
  if (!std::all_of(headers.begin(), headers.end(), is_clean_header)) {
    deferred.push_back([fn = std::move(on_reply)]() mutable {
      reply_error(fn, "header with a line break or colon in its name refused");
    });
    return;
  }
  log_request(method, url);
  auto t = make_http_transfer(url, headers, limits.max_body_bytes, limits);
  curl_easy_setopt(t->easy, CURLOPT_TIMEOUT_MS, limits.reply_deadline_ms);
  if (post_body != nullptr) {
    // The size goes in first: without it curl measures the data as a C string and stops at a NUL
    // byte. Curl must take a copy because the bytes are sent in later pumps, when the caller's
    // string may be gone.
    curl_easy_setopt(t->easy, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(post_body->size()));
    curl_easy_setopt(t->easy, CURLOPT_COPYPOSTFIELDS, post_body->data());
  }
  t->on_reply = on_reply;
  start(std::move(t),
        [fn = std::move(on_reply)](std::string msg) mutable { reply_error(fn, std::move(msg)); });
}

void HttpClient::Impl::download(const std::string& url, const std::string& name,
                                DownloadFn on_event) {
  auto fail_later = [this, &on_event](std::string message, StorageFailure storage) {
    deferred.push_back(
        [fn = std::move(on_event), ev = failure(std::move(message), storage)] { fn(ev); });
  };
  if (!is_plain_file_name(name))
    return fail_later("download file name refused", StorageFailure::cannot_write);
  auto t = make_http_transfer(url, {}, limits.max_file_bytes, limits);
  t->final_path = temp_dir / name;
  t->part_path = temp_dir / (name + ".part");
  remove_quietly(t->final_path);
  t->file = std::fopen(t->part_path.c_str(), "wb");
  if (t->file == nullptr)
    return fail_later("cannot open " + t->part_path.string(), storage_failure_of(errno));
  // Logged once the file is open, so a download refused for its name or its file does not appear
  // in the log.
  log_request("GET", url);
  t->on_download = on_event;
  start(std::move(t), [fn = std::move(on_event)](std::string msg) { fn(failure(msg)); });
}

void HttpClient::Impl::collect_download_events(std::vector<std::function<void()>>& events) {
  for (auto& t : transfers) {
    if (!t->is_download()) continue;
    DownloadEvent ev;
    ev.total = t->declared_length();
    if (!t->began_sent) {
      t->began_sent = true;
      // `ev` is captured by value, so the progress fields set below do not reach back into this
      // began event.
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

void HttpClient::Impl::collect_done(std::vector<std::function<void()>>& events) {
  if (multi == nullptr) return;
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    // Handle and result are read out first, because removing the handle invalidates the message
    // `msg` points to.
    CURL* e = msg->easy_handle;
    const CURLcode result = msg->data.result;
    curl_multi_remove_handle(multi, e);
    auto it = std::find_if(transfers.begin(), transfers.end(),
                           [e](const auto& t) { return t->easy == e; });
    if (it == transfers.end()) continue;
    HttpTransfer& t = **it;
    long status = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    events.push_back(t.is_download() ? finish_download(t, result, status)
                                     : finish_request(t, result, status));
    // The closure queued above owns the callback and the result, so the transfer can go now,
    // before delivery.
    transfers.erase(it);
  }
}

void HttpClient::Impl::pump() {
  int running = 0;
  if (multi != nullptr) curl_multi_perform(multi, &running);
  std::vector<std::function<void()>> events;
  // Emptying `deferred` first lets callbacks queue new failures for the next pump. Download events
  // are gathered before finished transfers, so ended comes last even when a whole download arrives
  // in one pump.
  events.swap(deferred);
  collect_download_events(events);
  collect_done(events);
  for (auto& deliver : events) deliver();
}

}  // namespace px
