#pragma once
// The package pictures "block<N>.png" in the documents directory that the packages
// screen shows: picture N belongs to entry N of `block_name`.

#include <string>
#include <string_view>

#include "platform/files.h"

namespace pondrix {

std::string package_picture_name(int n);

// Writes picture N unless the file already holds exactly these bytes, so an unchanged
// list costs a size check and one read instead of a rewrite. False when it cannot write.
bool write_package_picture(px::Files& files, int n, std::string_view png);

}  // namespace pondrix
