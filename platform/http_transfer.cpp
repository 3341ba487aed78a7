/*
 * Gathers the bytes of one transfer and turns its end into the caller's last callback. take()
 * sends each piece to the part file or to memory and notes why it refused one. Once `end` is set,
 * finish_transfer() builds the outcome from those notes; it moves the callback out, so it runs
 * once per transfer.
 */
#include "platform/http_transfer.h"

#include <cerrno>
#include <system_error>
#include <utility>

namespace px {

void remove_quietly(const std::filesystem::path& p) {
  std::error_code ec;
  std::filesystem::remove(p, ec);
}

DownloadEvent download_failure(std::string message, StorageFailure storage) {
  DownloadEvent ev;
  ev.phase = DownloadPhase::ended;
  ev.is_error = true;
  ev.storage = storage;
  ev.error = std::move(message);
  return ev;
}

// A file still open here was never finished, as finish_download() sets it to null; its partial
// bytes go.
HttpTransfer::~HttpTransfer() {
  if (file != nullptr) {
    std::fclose(file);
    remove_quietly(part_path);
  }
}

Take HttpTransfer::take(const char* data, size_t n) {
  // Checked before the piece is added, so the body may pass the limit by part of one piece. A held
  // piece is neither stored nor counted.
  if (stream && body.size() >= HttpClient::kStreamPieceBytes) {
    held = true;
    return Take::later;
  }
  if (bytes + n > max_bytes) {
    over_bound = true;
    return Take::refused;
  }
  if (file != nullptr) {
    if (std::fwrite(data, 1, n, file) != n) {
      write_failed = true;
      // Kept at once, because later library calls may change errno before storage_failure() reads
      // it.
      write_errno = errno;
      return Take::refused;
    }
  } else {
    body.append(data, n);
  }
  bytes += n;
  progress_due = true;
  return Take::taken;
}

std::string HttpTransfer::take_streamed() {
  return std::exchange(body, {});
}

std::string HttpTransfer::failure_text(const HttpEnd& e) const {
  if (over_bound || e.too_large) return "reply over " + std::to_string(max_bytes) + " bytes";
  if (write_failed) return "cannot write " + part_path.string();
  return e.error.empty() ? "no complete answer" : e.error;
}

StorageFailure HttpTransfer::storage_failure(const HttpEnd& e) const {
  if (over_bound || e.too_large) return StorageFailure::too_large;
  if (write_failed) return storage_failure_of(write_errno);
  return StorageFailure::none;
}

std::function<void()> HttpTransfer::finish_request() {
  HttpReply r;
  r.status = end->status;
  if (end->complete) {
    r.body = std::move(body);
  } else {
    r.is_error = true;
    r.error = failure_text(*end);
  }
  // The closure owns the reply, since the client erases the transfer before it runs this.
  return [fn = std::move(on_reply), r = std::move(r)] { fn(r); };
}

std::function<void()> HttpTransfer::finish_download() {
  // Closing writes out the last buffered bytes, so it can fail after every fwrite succeeded; it
  // comes before the rename.
  const bool closed = std::fclose(file) == 0;
  const int close_errno = errno;
  file = nullptr;
  DownloadEvent ev;
  ev.phase = DownloadPhase::ended;
  ev.status = end->status;
  ev.bytes = bytes;
  ev.total = declared_length();
  std::error_code ec;
  if (!end->complete || !closed) {
    ev.is_error = true;
    ev.error = closed ? failure_text(*end) : "cannot write " + part_path.string();
    ev.storage = closed ? storage_failure(*end) : storage_failure_of(close_errno);
  } else if (end->status < 400) {
    std::filesystem::rename(part_path, final_path, ec);
    if (ec) {
      ev.is_error = true;
      ev.storage = storage_failure_of(ec.value());
      ev.error = "cannot rename to " + final_path.string() + ": " + ec.message();
    } else {
      ev.file = final_path.string();
    }
  }
  // A complete 404 also ends here: its body is dropped, and the event has no error but an empty
  // `file`.
  remove_quietly(part_path);
  return [fn = std::move(on_download), ev = std::move(ev)] { fn(ev); };
}

std::function<void()> finish_transfer(HttpTransfer& t) {
  return t.is_download() ? t.finish_download() : t.finish_request();
}

}  // namespace px
