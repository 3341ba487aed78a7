#pragma once
// The pixel size of a PNG or JPEG read from its header, without decoding the picture:
// screens size many nodes from pictures they may never draw.

#include <optional>
#include <string>

#include "platform/geometry.h"

namespace px {

// Nothing when the file is missing or is neither a PNG nor a JPEG with a readable size.
std::optional<Size> read_image_header(const std::string& file);

}  // namespace px
