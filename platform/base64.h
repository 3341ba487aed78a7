#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace px {

// Strict: only the standard alphabet and one or two '=' of padding at the very end are
// accepted, and line breaks (CR, LF), which are skipped wherever they stand; without
// them the length must be a multiple of four. Anything else is an error (nullopt).
// Empty input decodes to empty output.
std::optional<std::string> decode_base64(std::string_view text);
std::string encode_base64(std::string_view bytes);

}  // namespace px
