// The HTTP client over either transport: the checks made before a request leaves, the
// request log, the transfers under way in start order, the outcomes known before any
// transfer began, the download events and the pieces of streamed bodies. Every outcome
// is collected first and delivered after, so a callback may start new requests.

#include "platform/http_client.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "platform/http_request_rules.h"
#include "platform/http_transfer.h"
#include "platform/http_transport.h"

namespace px {

namespace {

// Builds a reply with status 0 and an empty body, the form of an outcome that had no HTTP answer,
// and calls `fn` at once. Its callers wrap it in a deferred closure, so it still runs from pump().
void reply_error(const HttpClient::ReplyFn& fn, std::string message) {
  HttpReply r;
  r.is_error = true;
  r.error = std::move(message);
  fn(r);
}

// A download's callback as every event of it is delivered: once the download is
// cancelled it hears nothing, and a file renamed into place for it goes.
struct DownloadListener {
  HttpClient::DownloadFn on_event;
  bool cancelled = false;
};

HttpClient::DownloadFn deliver_unless_cancelled(const std::shared_ptr<DownloadListener>& listener) {
  return [listener](const DownloadEvent& event) {
    if (!listener->cancelled) {
      listener->on_event(event);
    } else if (!event.file.empty()) {
      remove_quietly(event.file);
    }
  };
}

}  // namespace

struct HttpClient::Impl {
  // First, so that it outlives the transfers it opened.
  std::unique_ptr<HttpTransport> transport;
  std::filesystem::path temp_dir;
  const FrameClock& clock;
  HttpLimits limits;
  std::vector<std::unique_ptr<HttpTransfer>> transfers;  // in start order
  std::vector<std::function<void()>> deferred;           // outcomes known before any transfer
  std::vector<RequestRecord> log;
  DownloadId last_download = 0;
  // The downloads not yet delivered their end, by id (an entry goes with its events).
  std::map<DownloadId, std::weak_ptr<DownloadListener>> listeners;

  Impl(std::string dir, const FrameClock& frame_clock, HttpLimits l)
      : transport(make_http_transport(l)),
        temp_dir(std::move(dir)),
        clock(frame_clock),
        limits(l) {}

  // Takes ownership of a prepared transfer. If the transport refuses it, the transfer is destroyed
  // unstarted, which for a download also closes and removes its `.part` file, and `fail` is queued
  // instead of called.
  void start(std::unique_ptr<HttpTransfer> t, const HttpRequestLine& request,
             std::function<void(std::string)> fail) {
    // Logged before the transport is asked, so a request it refuses to start is still recorded;
    // one turned away earlier for a bad header or file name is not.
    log.push_back({clock.now_ms(), request.method, request.url});
    std::string refused = transport->start(*t);
    if (!refused.empty()) {
      deferred.push_back([fail = std::move(fail), msg = std::move(refused)] { fail(msg); });
      return;
    }
    transfers.push_back(std::move(t));
  }

  // `on_body` for a streamed GET, which has no bound on its body.
  void request(HttpRequestLine request, ReplyFn on_reply, BodyFn on_body = {}) {
    if (!std::all_of(request.headers.begin(), request.headers.end(), is_clean_header)) {
      deferred.push_back([fn = std::move(on_reply)] {
        reply_error(fn, "header with a line break or colon in its name refused");
      });
      return;
    }
    const bool streamed = static_cast<bool>(on_body);
    request.kind = streamed ? HttpBodyKind::streamed : HttpBodyKind::reply;
    auto t = transport->open(
        request, streamed ? std::nullopt : std::optional<uint64_t>(limits.max_body_bytes));
    t->max_bytes = streamed ? UINT64_MAX : limits.max_body_bytes;
    t->on_reply = on_reply;
    if (streamed)
      t->stream = std::make_shared<BodyStream>(
          BodyStream{std::move(on_body), std::chrono::steady_clock::now(), false});
    start(std::move(t), request,
          [fn = std::move(on_reply)](std::string msg) { reply_error(fn, std::move(msg)); });
  }

  DownloadId download(const std::string& url, const std::string& name, DownloadFn on_listen) {
    std::erase_if(listeners, [](const auto& entry) { return entry.second.expired(); });
    const DownloadId id = ++last_download;
    auto listener = std::make_shared<DownloadListener>(DownloadListener{std::move(on_listen)});
    listeners[id] = listener;
    DownloadFn on_event = deliver_unless_cancelled(listener);
    auto fail_later = [this, &on_event, id](std::string message, StorageFailure storage) {
      deferred.push_back([fn = std::move(on_event),
                          ev = download_failure(std::move(message), storage)] { fn(ev); });
      return id;
    };
    if (!is_plain_file_name(name))
      return fail_later("download file name refused", StorageFailure::cannot_write);
    HttpRequestLine request{"GET", url, {}, nullptr, HttpBodyKind::file};
    auto t = transport->open(request, limits.max_file_bytes);
    t->max_bytes = limits.max_file_bytes;
    t->final_path = temp_dir / name;
    t->part_path = temp_dir / (name + ".part");
    remove_quietly(t->final_path);
    t->file = std::fopen(t->part_path.c_str(), "wb");
    if (t->file == nullptr)
      return fail_later("cannot open " + t->part_path.string(), storage_failure_of(errno));
    t->on_download = on_event;
    t->download_id = id;
    start(std::move(t), request,
          [fn = std::move(on_event)](std::string msg) { fn(download_failure(std::move(msg))); });
    return id;
  }

  // The transfer goes at once (its destructor stops it and removes its `.part`); events
  // already collected for it, or waiting in `deferred`, find it cancelled.
  void cancel(DownloadId id) {
    const auto it = listeners.find(id);
    if (it == listeners.end()) return;
    if (auto listener = it->second.lock()) listener->cancelled = true;
    listeners.erase(it);
    std::erase_if(transfers,
                  [id](const std::unique_ptr<HttpTransfer>& t) { return t->download_id == id; });
  }

  // Began and progress events of the downloads under way, in start order.
  void collect_download_events(std::vector<std::function<void()>>& events) {
    for (auto& t : transfers) {
      if (!t->is_download()) continue;
      DownloadEvent ev;
      ev.total = t->declared_length();
      if (!t->began_sent) {
        t->began_sent = true;
        // The closure copies `ev` as it stands, so changing its phase and bytes below leaves the
        // queued began event alone. The callback is copied too, since the ended event still needs
        // it.
        events.push_back([fn = t->on_download, ev] { fn(ev); });
      }
      // One flag covers all the chunks since the last pump: first chunks of 10, 20 and 30 bytes
      // give a single progress event with bytes 60.
      if (t->progress_due) {
        t->progress_due = false;
        ev.phase = DownloadPhase::progress;
        ev.bytes = t->bytes;
        events.push_back([fn = t->on_download, ev] { fn(ev); });
      }
    }
  }

  // The bytes the streamed bodies brought since the last pump, each to its reader; one
  // that wants no more hears nothing after.
  void collect_streamed_bytes(std::vector<std::function<void()>>& events) {
    for (auto& t : transfers) {
      if (!t->stream) continue;
      std::string bytes = t->take_streamed();
      if (bytes.empty()) continue;
      events.push_back([stream = t->stream, bytes = std::move(bytes)] {
        if (stream->enough) return;
        switch (stream->on_body(bytes)) {
          case BodyRead::partial:
            break;
          case BodyRead::progress:
            stream->last_progress = std::chrono::steady_clock::now();
            break;
          case BodyRead::enough:
            stream->enough = true;
            break;
        }
      });
    }
  }

  // After the pieces are read: a streamed body whose reader wants no more, or has seen
  // no progress for the reply deadline, ends at once (the transport lets it go), its
  // reply in the next pump; one whose reader has caught up gets the bytes held back.
  void settle_streams() {
    const auto now = std::chrono::steady_clock::now();
    const auto deadline = std::chrono::milliseconds(limits.reply_deadline_ms);
    for (auto it = transfers.begin(); it != transfers.end();) {
      HttpTransfer& t = **it;
      const bool stalled = t.stream && now - t.stream->last_progress > deadline;
      if (t.stream && (t.stream->enough || stalled)) {
        std::string why = t.stream->enough ? "the reader wanted no more"
                                           : "no progress for " +
                                                 std::to_string(limits.reply_deadline_ms) + " ms";
        deferred.push_back([fn = t.on_reply, why = std::move(why)] { reply_error(fn, why); });
        it = transfers.erase(it);
        continue;
      }
      if (t.held) {
        t.held = false;
        transport->resume(t);
      }
      ++it;
    }
  }

  void collect_ended(std::vector<std::function<void()>>& events) {
    for (auto it = transfers.begin(); it != transfers.end();) {
      if (!(*it)->end) {
        ++it;
        continue;
      }
      // Finishing moves the callback and the result out of the transfer, so the erase below may
      // destroy it before the closure runs.
      events.push_back(finish_transfer(**it));
      it = transfers.erase(it);
    }
  }

  void pump() {
    transport->drive();
    std::vector<std::function<void()>> events;
    events.swap(deferred);
    collect_download_events(events);
    collect_streamed_bytes(events);
    collect_ended(events);
    for (auto& deliver : events) deliver();
    settle_streams();
  }
};

HttpClient::HttpClient(std::string temp_dir, const FrameClock& clock, HttpLimits limits)
    : impl_(std::make_unique<Impl>(std::move(temp_dir), clock, limits)) {}

// Defaulted here because unique_ptr needs the complete Impl to destroy it. Outcomes still waiting
// are dropped without their callbacks being called.
HttpClient::~HttpClient() = default;

void HttpClient::get(const std::string& url, ReplyFn on_reply, std::vector<HttpHeader> headers) {
  impl_->request({"GET", url, std::move(headers), nullptr, HttpBodyKind::reply},
                 std::move(on_reply));
}

void HttpClient::get_streamed(const std::string& url, BodyFn on_body, ReplyFn on_reply,
                              std::vector<HttpHeader> headers) {
  impl_->request({"GET", url, std::move(headers), nullptr, HttpBodyKind::streamed},
                 std::move(on_reply), std::move(on_body));
}

void HttpClient::post(const std::string& url, std::string body, std::vector<HttpHeader> headers,
                      ReplyFn on_reply) {
  impl_->request({"POST", url, std::move(headers), &body, HttpBodyKind::reply},
                 std::move(on_reply));
}

DownloadId HttpClient::download(const std::string& url, const std::string& file_name,
                                DownloadFn on_event) {
  return impl_->download(url, file_name, std::move(on_event));
}

void HttpClient::cancel(DownloadId id) {
  impl_->cancel(id);
}

void HttpClient::pump() {
  impl_->pump();
}

size_t HttpClient::in_flight() const {
  // Asked from inside a callback, this no longer counts the outcomes gathered by the running pump,
  // as they have left both lists.
  return impl_->transfers.size() + impl_->deferred.size();
}

std::vector<RequestRecord> HttpClient::take_log() {
  return std::exchange(impl_->log, {});
}

}  // namespace px
