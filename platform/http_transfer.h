#pragma once
// One transfer of the HTTP client, whichever transport carries it (libcurl on the
// desktop, the browser's fetch): the callback it answers, the body bound, the buffer,
// `.part` file or reader its bytes go to, and how it ended. The transports only hand
// bytes to take() and set `end`; the rules for what that makes (a reply, an error, a
// download renamed into place) live here, once.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/http_client.h"

namespace px {

// How the transport saw a transfer end.
struct HttpEnd {
  bool complete = false;   // the whole answer arrived
  long status = 0;         // the HTTP status, when one arrived
  bool too_large = false;  // the transport refused a declared length over the bound
  std::string error;       // the transport's own words, for logs
};

// The reader of a streamed GET, shared by the transfer and the deliveries of its
// pieces, which may run after the transfer has ended and is gone.
struct BodyStream {
  HttpClient::BodyFn on_body;
  std::chrono::steady_clock::time_point last_progress;
  bool enough = false;  // the reader wants no more
};

// What take() did with the bytes it was offered.
enum class Take {
  taken,
  refused,  // over the bound or not written: the transport stops the transfer
  later,    // a streamed reader has not caught up: offer them again after resume()
};

class HttpTransfer {
 public:
  HttpTransfer() = default;
  HttpTransfer(const HttpTransfer&) = delete;
  HttpTransfer& operator=(const HttpTransfer&) = delete;
  // A download that never ended closes and removes its `.part` file.
  virtual ~HttpTransfer();

  // The length the answer declared; 0 when it declared none or has not answered yet.
  virtual uint64_t declared_length() const = 0;

  // Takes the next bytes of the body: into the buffer, for the reader, or written to
  // the `.part` file.
  Take take(const char* data, size_t n);

  bool is_download() const { return static_cast<bool>(on_download); }

  // The bytes taken for the reader since the last call.
  std::string take_streamed();

  HttpClient::ReplyFn on_reply;        // GET and POST
  HttpClient::DownloadFn on_download;  // downloads
  DownloadId download_id = 0;          // downloads, for cancel()
  uint64_t max_bytes = 0;
  std::filesystem::path part_path, final_path;  // downloads
  std::FILE* file = nullptr;                    // the open `.part` file
  uint64_t bytes = 0;                           // body bytes taken
  bool began_sent = false;
  bool progress_due = false;           // bytes arrived since the last progress event
  std::shared_ptr<BodyStream> stream;  // streamed GETs
  bool held = false;                   // take() said later: the transport waits for resume()
  std::optional<HttpEnd> end;          // set by the transport when the transfer is over

 private:
  friend std::function<void()> finish_transfer(HttpTransfer& t);
  std::string failure_text(const HttpEnd& e) const;
  StorageFailure storage_failure(const HttpEnd& e) const;
  std::function<void()> finish_request();
  std::function<void()> finish_download();

  std::string body;  // a reply's whole body, or a streamed one's bytes not yet read
  bool over_bound = false;
  bool write_failed = false;
  int write_errno = 0;
};

// The outcome of an ended transfer, ready to deliver: a reply, or a download's ended
// event after its `.part` file was renamed into place (complete, status below 400) or
// removed.
std::function<void()> finish_transfer(HttpTransfer& t);

// A failed ended event with nothing transferred.
DownloadEvent download_failure(std::string message, StorageFailure storage = StorageFailure::none);

void remove_quietly(const std::filesystem::path& p);

}  // namespace px
