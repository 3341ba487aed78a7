#pragma once
// What every HTTP client of the platform refuses before a request leaves: the libcurl
// one of the desktop and the browser's fetch one check the same way.

#include <string_view>

#include "platform/http_client.h"

namespace px {

// A download lands in the temporary directory under a name of its own, never a path.
bool is_plain_file_name(std::string_view name);

// A header whose name or value could end the header line, or whose name holds a colon.
bool is_clean_header(const HttpHeader& header);

}  // namespace px
