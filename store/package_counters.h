#pragma once
// The packages screen's counters refresh: the like and download counts the content
// service reports for each package, stored in its `block` row.

#include <string>
#include <vector>

#include "platform/files.h"

namespace pondrix {

struct PackageCount {
  std::string name, likes, downloads;
};

// Sets `likes` and `downloads` of every row named as each count says, in order, in one
// transaction; a name with no row changes nothing.
void update_package_counts(const px::Files& files, const std::vector<PackageCount>& counts);

}  // namespace pondrix
