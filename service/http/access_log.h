#pragma once
// One line in the service log per request: who (the client's address, as the
// per-client limits count it), the method, the route by its fixed name, the status,
// the body bytes and the time taken. Never the path or the query as sent, nor a
// header or body: those carry push tokens and whatever a client chooses to write.
//   2026-12-25T08:41:02Z info: access client=10.1.2.3 method=GET route=get_block
//   status=200 bytes=5120 ms=0.412
// (one line). A reply the service could not give (5xx) is a warning when the store
// was busy (503) and an error otherwise; every other line is info.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "service/http/route_names.h"
#include "service/service_log.h"

namespace pondrix::content {

// The least level written; nullopt: no access log at all.
using AccessLogLevel = std::optional<LogLevel>;

// "info", "warning", "error" or "off"; throws std::invalid_argument for anything else.
AccessLogLevel parse_access_log_level(std::string_view text);

struct AccessRecord {
  std::string_view client;
  std::string_view method;
  RouteName route = RouteName::kOther;
  int status = 0;  // 0: no reply was sent
  uint64_t bytes = 0;
  std::chrono::nanoseconds duration{0};
};

LogLevel access_level(int status);

std::string access_line(const AccessRecord& record);

// Writes the record's line when its level is at least `least`, held a moment with
// others (see log_line_soon).
void log_access(const AccessRecord& record, AccessLogLevel least);

}  // namespace pondrix::content
