#pragma once
// The packages screen's counters refresh: the like and download counts the content
// service reports for a package, stored in its `block` row.

#include <string>

#include "platform/files.h"

namespace pondrix {

// Sets `likes` and `downloads` of every row named `name`; no such row changes nothing.
void update_package_counts(const px::Files& files, const std::string& name,
                           const std::string& likes, const std::string& downloads);

}  // namespace pondrix
