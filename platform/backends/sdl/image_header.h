#pragma once
// The pixel size of a PNG or JPEG file read from its header, without decoding the
// picture: screens size many nodes from pictures they may never draw. The header is
// read by the one reader in platform/picture_header.h.

#include <cstddef>
#include <optional>
#include <string>

#include "platform/geometry.h"

namespace px {

// Picture files are a few MiB at most; a longer one is not read at all.
inline constexpr size_t kMaxPictureFileBytes = 32u << 20;

// Nothing when the file is missing or is neither a PNG nor a JPEG with a readable size
// within the picture bounds.
std::optional<Size> read_image_header(const std::string& file);

// The file's first `limit` bytes at most; nothing when it cannot be read.
std::optional<std::string> read_file_head(const std::string& file, size_t limit);

// The whole file, or nothing when it cannot be read or is longer than a picture file.
std::optional<std::string> read_picture_file(const std::string& file);

}  // namespace px
