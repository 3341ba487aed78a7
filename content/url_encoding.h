#pragma once

#include <string>
#include <string_view>

namespace pondrix {

// Percent-encodes everything but the unreserved characters (letters, digits, "-", ".",
// "_", "~"), so a value reaches the service as the text it was, in a query value or as
// one path segment alike.
std::string percent_encode(std::string_view text);

}  // namespace pondrix
