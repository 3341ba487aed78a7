#pragma once
// One line to standard error, whole even when threads log at once, stamped with the UTC
// time and its level: "2026-12-25T08:41:02Z warning: store busy". Callers pass only their
// own wording and checked values: no request text, never a push token. Whatever a line
// holds, it stays one line: every byte outside printable ASCII is written as \xNN and a
// backslash as two, so no text can end a line early or forge one.

#include <string>
#include <string_view>

namespace pondrix::content {

// info: what the service did on its own (a refused request, debris cleared); warning:
// something a request or record met that the service works around (a busy store, an
// uncounted download); error: what failed and needs an operator's eye.
enum class LogLevel { info, warning, error };

void log_line(LogLevel level, std::string_view line);

// text with control bytes, bytes above 0x7e and backslashes escaped, as log_line writes it.
std::string escaped_for_log(std::string_view text);

// Something went wrong with one request or record; the service goes on.
inline void log_line(std::string_view line) {
  log_line(LogLevel::warning, line);
}

}  // namespace pondrix::content
