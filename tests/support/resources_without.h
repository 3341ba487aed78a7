#pragma once
// The checkout's resources with some files left out, for tests of what a screen does
// when a picture is missing. Every other file is linked from the checkout, so the
// screens see the real art but for the missing files.

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace pondrix::test {

class ResourcesWithout {
 public:
  // `missing`: paths relative to the resources folder, e.g. "index_option2/7.jpg".
  explicit ResourcesWithout(const std::vector<std::string>& missing);
  const std::filesystem::path& path() const { return dir_.path(); }

  // Where a test puts a file of its own in place of the checkout's `relative`: the link
  // is taken away first, so that writing there never reaches the checkout's file.
  std::filesystem::path own(const std::string& relative) const;

 private:
  px::test::TempDir dir_;
};

}  // namespace pondrix::test
