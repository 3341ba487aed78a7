#pragma once
// Lines about a failure that can repeat with every request, a store that cannot be
// reached above all: at most one line a second of each kind, the next one saying how
// many it stands for. Without it a store down under load wrote thousands of lines a
// second, burying the one that said why.

#include <string_view>

#include "service/service_log.h"

namespace pondrix::content {

// kind: a fixed wording of the caller's own ("store unreachable"), never request
// text: one line a second is kept for each, so the kinds must be few. The line is
// "<kind>: <detail>".
void log_failure(LogLevel level, std::string_view kind, std::string_view detail);

}  // namespace pondrix::content
