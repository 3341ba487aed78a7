#pragma once
// A resources folder holding the pictures of the chrome and the intro's Continue
// button as small real PNGs, so that these tests do not depend on the app's art.

#include <filesystem>

#include "tests/support/temp_dir.h"

namespace pondrix::test {

class ChromePictures {
 public:
  ChromePictures();
  const std::filesystem::path& path() const { return dir_.path(); }

 private:
  px::test::TempDir dir_;
};

}  // namespace pondrix::test
