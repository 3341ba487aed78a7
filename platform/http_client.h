#pragma once
// HTTP on libcurl's multi interface, pumped once a frame by the loop: nothing blocks
// and every outcome arrives on the main thread as a callback from pump().

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/frame_clock.h"
#include "platform/storage_failure.h"

namespace px {

struct HttpLimits {
  uint64_t max_body_bytes = 8u << 20;    // replies of GET and POST
  uint64_t max_file_bytes = 512u << 20;  // downloads
  long connect_timeout_ms = 10000;
  long low_speed_bytes_per_s = 1;  // slower than this ...
  long low_speed_seconds = 30;     // ... for this long ends the transfer
  // A GET or POST that has not ended this long after it started fails as a network
  // failure does, however steadily its bytes trickle in; a streamed GET, once its
  // reader has seen nothing whole come of its bytes for this long. Downloads have no
  // such bound: a large archive on a slow line may rightly take longer.
  long reply_deadline_ms = 60000;
};

// What the reader of a streamed body made of the bytes it was given.
enum class BodyRead {
  partial,   // taken; nothing whole has come of them yet
  progress,  // taken, and something whole came of them: the reply is moving
  enough,    // the reader wants no more; the transfer stops
};

struct HttpReply {
  bool is_error = false;  // no HTTP answer: refused, unreachable, cut off, over a bound
  long status = 0;
  std::string body;
  std::string error;  // what went wrong, for logs
};

enum class DownloadPhase { began, progress, ended };

// Events of one download, in order: began, progress (at most once per pump, when bytes
// arrived), then ended. A failure (no complete answer, a refused file name, a write
// error) is an ended event with is_error set; `storage` tells a failure of this device
// (no room, the file bound, a file that cannot be written) from one of the network.
struct DownloadEvent {
  DownloadPhase phase = DownloadPhase::began;
  bool is_error = false;                          // a failure event: no complete answer arrived
  StorageFailure storage = StorageFailure::none;  // with is_error: none for the network
  long status = 0;                                // with ended
  uint64_t bytes = 0, total = 0;  // received so far; total 0 when the length is unknown
  std::string file;               // full path of the finished file (ended, no error, status < 400)
  std::string error;
};

struct HttpHeader {
  std::string name, value;
};

// Names one download for cancel(); 0 names none.
using DownloadId = uint64_t;

struct RequestRecord {
  int64_t t = 0;
  std::string method;  // GET, POST, DOWNLOAD is logged as GET
  std::string url;
};

class HttpClient {
 public:
  // `temp_dir`: where downloads land; `clock`: the frame clock, for the request log.
  HttpClient(std::string temp_dir, const FrameClock& clock, HttpLimits limits = {});
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  using ReplyFn = std::function<void(const HttpReply&)>;
  using DownloadFn = std::function<void(const DownloadEvent&)>;
  using BodyFn = std::function<BodyRead(std::string_view bytes)>;

  void get(const std::string& url, ReplyFn on_reply, std::vector<HttpHeader> headers = {});
  // A GET whose body goes to `on_body` piece by piece as it arrives, for a reader that
  // keeps only what it needs of it however long the reply runs (a catalogue of many
  // megabytes). The pieces come from pump(), in order, at most kStreamPieceBytes and a
  // little more a pump: the transfer waits for the reader rather than the bytes piling
  // up. There is no bound on the body's length and no overall deadline; the reply fails
  // as a network failure does once the reader has seen no progress for the reply
  // deadline. `on_reply` comes last, once, with an empty body; it has is_error set
  // also when the reader wanted no more before the end.
  void get_streamed(const std::string& url, BodyFn on_body, ReplyFn on_reply,
                    std::vector<HttpHeader> headers = {});
  static constexpr size_t kStreamPieceBytes = 1u << 20;
  void post(const std::string& url, std::string body, std::vector<HttpHeader> headers,
            ReplyFn on_reply);
  // Writes to `<temp_dir>/<file_name>.part` and renames to `<file_name>` only when the
  // transfer ended complete with a status below 400; any other outcome leaves no file
  // under the final name (an older one is removed when the download starts) and no
  // .part. `file_name` is a plain name: one with "/", "\\", ".." or NUL is refused.
  DownloadId download(const std::string& url, const std::string& file_name, DownloadFn on_event);
  // Stops a download whose end has not been delivered yet: the transfer ends, its `.part`
  // file goes, and its callback hears nothing more, not even an end already on its way
  // (a file already renamed into place for it is removed). An id that has ended, or was
  // never given, is passed over.
  void cancel(DownloadId id);
  // Removes the ".zip.part" files that downloads cut short by the app's end left in
  // `temp_dir`; for start-up, before any download begins.
  static void remove_unfinished_downloads(const std::string& temp_dir);

  // Drives the transfers without waiting and delivers the outcomes that are ready. Every
  // callback runs from here, after the client's own bookkeeping, so it may start new
  // requests (their outcomes come in a later pump).
  void pump();
  size_t in_flight() const;  // requests and downloads whose outcome is not yet delivered

  // Every request since the last call, for the driver's `requests`. Only method and
  // address are kept: header values and bodies may carry secrets.
  std::vector<RequestRecord> take_log();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace px
