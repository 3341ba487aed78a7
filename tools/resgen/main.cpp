// pondrix-resgen RESOURCES_DIR PACKAGES_DIR EXAMPLE_DIR
// Draws every picture of the app into RESOURCES_DIR, the demo packages' author folders into
// PACKAGES_DIR and the worked example of service/AUTHORING.md into EXAMPLE_DIR. The output
// depends only on this program and the installed fonts.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "tools/resgen/families.h"
#include "tools/resgen/layout_check.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s RESOURCES_DIR PACKAGES_DIR EXAMPLE_DIR\n", argv[0]);
    return 2;
  }
  const std::filesystem::path resources = argv[1];
  const std::filesystem::path packages = argv[2];
  const std::filesystem::path example = argv[3];
  try {
    resgen::make_chrome(resources);
    resgen::make_backgrounds(resources);
    resgen::make_row_strips(resources);
    resgen::make_builtin_package(resources);
    resgen::make_intro_wall(resources);
    resgen::make_seed_pictures(resources);
    resgen::make_demo_packages(packages);
    resgen::make_example_package(example);
    resgen::make_app_icon(resources);
    resgen::make_spoken_prompts(resources);
    if (resgen::layout_faults() > 0) {
      std::fprintf(stderr, "pondrix-resgen: %d layout faults\n", resgen::layout_faults());
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pondrix-resgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
