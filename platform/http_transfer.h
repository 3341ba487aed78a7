#pragma once
// One libcurl transfer of the HTTP client: its easy handle with every option the
// client sets, the buffer or file its bytes go to, and what went wrong with it. The
// client's multi handle drives it; this file knows nothing of the queue around it.

#include <curl/curl.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/http_client.h"

namespace px {

struct HttpTransfer {
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  HttpClient::ReplyFn on_reply;        // GET and POST
  HttpClient::DownloadFn on_download;  // downloads
  uint64_t max_bytes = 0;
  std::string body;
  std::FILE* file = nullptr;
  std::filesystem::path part_path, final_path;
  uint64_t bytes = 0;
  bool began_sent = false;
  bool progress_due = false;
  bool over_bound = false;
  bool write_failed = false;
  int write_errno = 0;
  char error[CURL_ERROR_SIZE] = {};

  HttpTransfer() = default;
  HttpTransfer(const HttpTransfer&) = delete;
  HttpTransfer& operator=(const HttpTransfer&) = delete;
  ~HttpTransfer();

  bool is_download() const { return static_cast<bool>(on_download); }
  // The length the reply declared; 0 when it declared none.
  uint64_t declared_length() const;
  // What ended the transfer, for logs.
  std::string failure_text(CURLcode result) const;
  // Which failure of the device, if any, ended the transfer.
  StorageFailure storage_failure(CURLcode result) const;
};

// A transfer of `url` set up with the client's limits, bounded to `max_bytes` of body.
std::unique_ptr<HttpTransfer> make_http_transfer(const std::string& url,
                                                 const std::vector<HttpHeader>& headers,
                                                 uint64_t max_bytes, const HttpLimits& limits);

void remove_quietly(const std::filesystem::path& p);

}  // namespace px
