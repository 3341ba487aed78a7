/*
 * Mirrors the resources folder as symbolic links in a temporary folder, skipping the files named
 * as missing.
 */
#include "tests/support/resources_without.h"

#include <algorithm>

#include "shell/settings.h"

namespace pondrix::test {

ResourcesWithout::ResourcesWithout(const std::vector<std::string>& missing) {
  namespace fs = std::filesystem;
  // A relative link target would be resolved from the link's own folder, so the source has to be
  // absolute.
  const fs::path source = fs::absolute(build_resources_dir());
  for (const auto& entry : fs::recursive_directory_iterator(source)) {
    if (!entry.is_regular_file()) continue;
    const fs::path relative = entry.path().lexically_relative(source);
    if (std::find(missing.begin(), missing.end(), relative.generic_string()) != missing.end())
      continue;
    fs::create_directories((dir_.path() / relative).parent_path());
    fs::create_symlink(entry.path(), dir_.path() / relative);
  }
}

std::filesystem::path ResourcesWithout::own(const std::string& relative) const {
  const std::filesystem::path file = dir_.path() / relative;
  // Removes the link itself, not its target.
  std::filesystem::remove(file);
  std::filesystem::create_directories(file.parent_path());
  return file;
}

}  // namespace pondrix::test
