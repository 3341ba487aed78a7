#pragma once
// A platform whose resources, documents and temporary folders all lie in one test folder
// (res/, docs/, tmp/), for the tests that build a backend and a platform by hand.

#include "platform/platform.h"
#include "tests/support/temp_dir.h"

namespace px::test {

inline PlatformConfig folder_platform_config(const TempDir& dir) {
  PlatformConfig config;
  config.roots = {dir / "res", dir / "docs", dir / "tmp"};
  return config;
}

}  // namespace px::test
