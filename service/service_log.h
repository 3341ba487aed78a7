#pragma once
// One line to standard error, whole even when threads log at once. Callers pass only
// their own wording and checked values: no request text, never a push token.

#include <string_view>

namespace pondrix::content {

void log_line(std::string_view line);

}  // namespace pondrix::content
