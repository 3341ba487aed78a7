#include "shell/settings.h"

// The values come from the CMake cache (PONDRIX_SERVICE_URL and the others), so a
// build for another service needs no change in the code.
namespace pondrix {

Settings Settings::from_build() {
  return Settings{
      .service_url = PONDRIX_SERVICE_URL,
      .probe_url = PONDRIX_PROBE_URL,
      .push_url = PONDRIX_PUSH_URL,
      .push_code = PONDRIX_PUSH_CODE,
      .site_url = PONDRIX_SITE_URL,
      .contest_url = PONDRIX_CONTEST_URL,
      .gate_seed = std::nullopt,
  };
}

std::filesystem::path build_resources_dir() {
  return PONDRIX_BUILD_RESOURCES_DIR;
}

}  // namespace pondrix
