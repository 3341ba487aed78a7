#pragma once
// The version of each package as the content service last listed it (side table
// `package_version`: name, version). A package whose listed version is not the one
// recorded was published anew at the service: its picture is taken again and, when it
// is installed, its install mark comes off, so that the next tap installs the new
// version, while the questions on the device stay readable until then.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"

namespace pondrix {

struct ListedVersion {
  std::string name, version;
};

struct ChangedPackage {
  int64_t id = 0;  // of its `block` row
  std::string name, version;
};

// The listed packages whose version is not the one recorded for their `block` row.
// A version is recorded as it stands for a package that has no row yet or none
// recorded (the first refresh that brings versions): what the device holds then is
// what the catalogue gave it. An empty version records nothing.
std::vector<ChangedPackage> changed_packages(const px::Files& files,
                                             const std::vector<ListedVersion>& listed);

// Takes a changed package's new version in one transaction: its picture (when the
// service still lists it), the version recorded, and the install mark off when it is
// installed. True when committed.
bool take_new_version(const px::Files& files, const ChangedPackage& package,
                      const std::optional<std::string>& img);

}  // namespace pondrix
