/*
 * Gives the service log one line for a request whose level, taken from its status, reaches the
 * configured least. log_access compares the levels before it builds the text, so a dropped request
 * costs no formatting.
 */
#include "service/http/access_log.h"

#include <cstdio>
#include <stdexcept>

namespace pondrix::content {
namespace {

// A method is a short token; a longer one is cut, so a line stays short too.
constexpr size_t kMaxMethodBytes = 16;

int rank(LogLevel level) {
  // The comparison in log_access needs LogLevel's values to rise with severity: with least at
  // warning, a 200 is dropped and a 503 kept.
  return static_cast<int>(level);
}

}  // namespace

AccessLogLevel parse_access_log_level(std::string_view text) {
  if (text == "info") return LogLevel::info;
  if (text == "warning") return LogLevel::warning;
  if (text == "error") return LogLevel::error;
  if (text == "off") return std::nullopt;
  throw std::invalid_argument("the access log level is info, warning, error or off");
}

LogLevel access_level(int status) {
  // Tested before the general 5xx case, which would make it an error. Status 0, no reply sent,
  // counts as info.
  if (status == 503) return LogLevel::warning;
  return status >= 500 ? LogLevel::error : LogLevel::info;
}

// Built in one buffer: it is made for every request.
std::string access_line(const AccessRecord& record) {
  char duration[32];
  // Milliseconds with three decimals: 412000 nanoseconds become 0.412.
  std::snprintf(duration, sizeof duration, "%.3f",
                std::chrono::duration<double, std::milli>(record.duration).count());
  std::string line;
  line.reserve(128);
  line += "access client=";
  // A dash keeps the field filled when there is no client address.
  line += record.client.empty() ? "-" : record.client;
  line += " method=";
  line += record.method.substr(0, kMaxMethodBytes);
  line += " route=";
  line += route_label(record.route);
  line += " status=";
  line += std::to_string(record.status);
  line += " bytes=";
  line += std::to_string(record.bytes);
  line += " ms=";
  line += duration;
  return line;
}

void log_access(const AccessRecord& record, AccessLogLevel least) {
  if (!least) return;
  const LogLevel level = access_level(record.status);
  if (rank(level) < rank(*least)) return;
  log_line_soon(level, access_line(record));
}

}  // namespace pondrix::content
