#include "service/service_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <stdexcept>
#include <string>

#include "platform/whole_write.h"
#include "service/unique_fd.h"

namespace pondrix::content {

namespace {

const char* level_name(LogLevel level) {
  switch (level) {
    case LogLevel::info:
      return "info";
    case LogLevel::warning:
      return "warning";
    case LogLevel::error:
      return "error";
  }
  return "warning";
}

// syslog's priorities, which journald reads from a "<N>" at the start of a line.
char priority_digit(LogLevel level) {
  switch (level) {
    case LogLevel::info:
      return '6';
    case LogLevel::warning:
      return '4';
    case LogLevel::error:
      return '3';
  }
  return '4';
}

// Under systemd, standard error may be the journal's stream: JOURNAL_STREAM then names
// its device and inode. Standard error redirected elsewhere (a file, a pipe) still
// inherits the variable, so only the very stream it names counts.
bool stderr_is_journal() {
  static const bool journal = [] {
    const char* named = std::getenv("JOURNAL_STREAM");
    struct stat stream {};
    if (named == nullptr || ::fstat(STDERR_FILENO, &stream) != 0) return false;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    char after = 0;
    if (std::sscanf(named, "%llu:%llu%c", &device, &inode, &after) != 2) return false;
    return stream.st_dev == device && stream.st_ino == inode;
  }();
  return journal;
}

// The stamp changes once a second, and a busy service writes thousands of lines in
// one: each thread keeps the last it made.
std::string utc_now() {
  thread_local std::time_t stamped = -1;
  thread_local char text[32] = "";
  const std::time_t now = std::time(nullptr);
  if (now != stamped) {
    std::tm parts{};
    gmtime_r(&now, &parts);
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    stamped = now;
  }
  return text;
}

constexpr size_t kHeldBytes = 64 * 1024;

// to_journal: the line goes to the journal's stream, and starts with its priority, so
// that journalctl's priority filter finds it; the time and the level stay for whoever
// reads the lines elsewhere (journalctl -o cat, a copy of the log).
std::string stamped_line(LogLevel level, std::string_view line, bool to_journal) {
  std::string text;
  text.reserve(line.size() + 40);
  if (to_journal) {
    text += '<';
    text += priority_digit(level);
    text += '>';
  }
  text += utc_now();
  text += ' ';
  text += level_name(level);
  text += ": ";
  text += escaped_for_log(line);
  text += '\n';
  return text;
}

UniqueFd open_for_appending(const std::filesystem::path& path) {
  return UniqueFd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0640));
}

// Lines given to log_line_soon, not yet written. Written before any other line, so
// the log keeps the order of the calls, and at the latest when the process ends;
// into their own file when there is one.
struct LogState {
  std::mutex mutex;
  std::string held;
  UniqueFd file;                     // not open: standard error
  std::atomic<bool> to_file{false};  // file is open: read without the mutex
  std::filesystem::path file_path;
  bool file_failing = false;  // the last write to it failed: told once

  ~LogState() { write_held(); }
  void write_held() {  // with the mutex held (or alone, at exit)
    if (held.empty()) return;
    if (file.is_open()) {
      write_to_file();
    } else {
      std::fwrite(held.data(), 1, held.size(), stderr);
      std::fflush(stderr);
    }
    held.clear();
  }
  // A line that cannot be written (a full disk) is lost, said once on standard error
  // until a write succeeds again.
  void write_to_file() {
    const bool written = px::write_all(file.get(), held);
    if (!written && !file_failing) {
      const std::string text =
          stamped_line(LogLevel::error,
                       "access log " + file_path.string() + ": " + std::strerror(errno) +
                           "; its lines are lost until it can be written",
                       stderr_is_journal());
      std::fwrite(text.data(), 1, text.size(), stderr);
    }
    file_failing = !written;
  }
};

LogState& log_state() {
  static LogState state;
  return state;
}

}  // namespace

std::string escaped_for_log(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f && c != '\\') {
      out.push_back(c);
    } else if (c == '\\') {
      out += "\\\\";
    } else {
      out += "\\x";
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0xf]);
    }
  }
  return out;
}

void log_line(LogLevel level, std::string_view line) {
  const std::string text = stamped_line(level, line, stderr_is_journal());
  LogState& state = log_state();
  std::lock_guard lock(state.mutex);
  state.write_held();
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

void log_line_soon(LogLevel level, std::string_view line) {
  LogState& state = log_state();
  const bool to_journal = !state.to_file.load(std::memory_order_relaxed) && stderr_is_journal();
  const std::string text = stamped_line(level, line, to_journal);
  std::lock_guard lock(state.mutex);
  state.held += text;
  if (state.held.size() >= kHeldBytes) state.write_held();
}

void flush_log() {
  LogState& state = log_state();
  std::lock_guard lock(state.mutex);
  state.write_held();
}

void send_held_lines_to(const std::filesystem::path& path) {
  UniqueFd file = open_for_appending(path);
  if (!file.is_open()) {
    throw std::runtime_error("access log " + path.string() + ": " + std::strerror(errno));
  }
  LogState& state = log_state();
  std::lock_guard lock(state.mutex);
  state.write_held();
  state.file = std::move(file);
  state.to_file = true;
  state.file_path = path;
}

void reopen_held_lines_file() {
  LogState& state = log_state();
  std::unique_lock lock(state.mutex);
  if (!state.file.is_open()) return;
  UniqueFd file = open_for_appending(state.file_path);
  if (!file.is_open()) {
    const std::string reason = std::strerror(errno);
    const std::string path = state.file_path.string();
    lock.unlock();
    log_line(LogLevel::error, "access log " + path + " could not be opened again: " + reason +
                                  "; its lines go on to the file open before");
    return;
  }
  state.write_held();
  state.file = std::move(file);
  state.file_failing = false;
}

LogFlusher::LogFlusher(std::chrono::milliseconds period)
    : thread_([this, period] {
        std::unique_lock lock(mutex_);
        while (!wake_.wait_for(lock, period, [this] { return stopping_; })) flush_log();
      }) {}

LogFlusher::~LogFlusher() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
  flush_log();
}

}  // namespace pondrix::content
