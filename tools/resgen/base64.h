#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace resgen {

// Standard Base64 with padding and no line breaks, as the seed rows of the database hold it.
std::string base64(const std::vector<std::uint8_t>& bytes);

}  // namespace resgen
