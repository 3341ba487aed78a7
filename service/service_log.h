#pragma once
// One line to standard error, whole even when threads log at once, stamped with the UTC
// time and its level: "2026-12-25T08:41:02Z warning: store busy". When standard error is
// the journal's stream (systemd's JOURNAL_STREAM names it), each line starts with its
// syslog priority as well ("<4>2026-…"), for journalctl -p. Callers pass only their
// own wording and checked values: no request text, never a push token. Whatever a line
// holds, it stays one line: every byte outside printable ASCII is written as \xNN and a
// backslash as two, so no text can end a line early or forge one.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace pondrix::content {

// info: what the service did on its own (a refused request, debris cleared); warning:
// something a request or record met that the service works around (a busy store, an
// uncounted download); error: what failed and needs an operator's eye.
enum class LogLevel { info, warning, error };

void log_line(LogLevel level, std::string_view line);

// The same line, held with others and written in one go when they fill 64 KB, at the
// next log_line or flush_log, or when the process ends: for the access log, one line
// per request, where a write of its own for each would cost the service a tenth of its
// requests. A process killed outright loses what is held.
void log_line_soon(LogLevel level, std::string_view line);
void flush_log();

// Sends the lines log_line_soon holds (the access log) to the file at `path` instead
// of standard error: appended to, created (mode 0640) when missing. The other lines
// stay on standard error. Throws std::runtime_error naming the file when it cannot be
// opened.
void send_held_lines_to(const std::filesystem::path& path);
// Opens that file again by its name, so that once a log rotation has moved it the
// lines go to a new file; what was held before goes to the old one. A file that
// cannot be opened is logged, and the lines go on to the one open before.
void reopen_held_lines_file();

// Writes what log_line_soon holds every period while it lives, and once more at its end.
class LogFlusher {
 public:
  explicit LogFlusher(std::chrono::milliseconds period);
  ~LogFlusher();
  LogFlusher(const LogFlusher&) = delete;
  LogFlusher& operator=(const LogFlusher&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;  // last: starts once the rest is there
};

// text with control bytes, bytes above 0x7e and backslashes escaped, as log_line writes it.
std::string escaped_for_log(std::string_view text);

// Something went wrong with one request or record; the service goes on.
inline void log_line(std::string_view line) {
  log_line(LogLevel::warning, line);
}

}  // namespace pondrix::content
