#pragma once
// The package pictures "block<N>.png" in the documents directory that the packages
// screen shows: picture N belongs to entry N of `block_name`.

#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace pondrix {

std::string package_picture_name(int n);

// A package's Base64 `img` as PNG bytes, or nothing when it is no picture the screen
// could show: text that does not decode, or a header declaring more than the picture
// bounds (it would be decoded on every listing and never drawn).
std::optional<std::string> decode_package_picture(const std::string& text);

// Writes picture N unless the file already holds exactly these bytes, so an unchanged
// list costs a size check and one read instead of a rewrite. False when it cannot write.
bool write_package_picture(px::Files& files, int n, std::string_view png);

}  // namespace pondrix
