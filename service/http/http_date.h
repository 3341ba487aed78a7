#pragma once
// HTTP dates in the one form senders must use, "Sun, 06 Nov 1994 08:49:37 GMT": what
// Last-Modified says and what If-Modified-Since and If-Range are compared with.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pondrix::content {

std::string format_http_date(int64_t unix_seconds);

// nullopt for anything but that exact form with a real date; a condition whose date
// cannot be read is no condition (the reply is then sent whole, never wrongly held).
std::optional<int64_t> parse_http_date(std::string_view text);

}  // namespace pondrix::content
