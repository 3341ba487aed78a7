#pragma once
// The queue behind HttpClient: the multi handle, the transfers under way in start
// order, the outcomes known before any transfer began, and the request log. Every
// outcome is collected first and delivered after, so a callback may start new requests.

#include <curl/curl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/http_client.h"
#include "platform/http_transfer.h"

namespace px {

struct HttpClient::Impl {
  std::filesystem::path temp_dir;
  const FrameClock& clock;
  HttpLimits limits;
  CURLM* multi = nullptr;
  std::vector<std::unique_ptr<HttpTransfer>> transfers;  // in start order
  std::vector<std::function<void()>> deferred;           // outcomes known before any transfer
  std::vector<RequestRecord> log;

  Impl(std::string dir, const FrameClock& frame_clock, HttpLimits l);
  ~Impl();
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  void request(const char* method, const std::string& url, std::string* post_body,
               std::vector<HttpHeader> headers, ReplyFn on_reply);
  void download(const std::string& url, const std::string& name, DownloadFn on_event);
  void pump();

 private:
  void log_request(const char* method, const std::string& url);
  void start_curl();
  void start(std::unique_ptr<HttpTransfer> t, std::function<void(std::string)> fail);
  // Began and progress events of the downloads under way, in start order.
  void collect_download_events(std::vector<std::function<void()>>& events);
  void collect_done(std::vector<std::function<void()>>& events);
};

}  // namespace px
