#include "app/resource_folder.h"

#include <SDL.h>

namespace pondrix {

namespace {

namespace fs = std::filesystem;

// The installed layout: bin/pondrix beside share/pondrix.
constexpr const char* kInstalledRelative = "../share/pondrix";

// Every resources folder holds the background music; a folder without it is not one,
// however it is named.
bool holds_resources(const fs::path& dir) {
  std::error_code ec;
  return fs::is_regular_file(dir / "music/BG_Music.mp3", ec);
}

// True when the running binary is the one its build tree made, so that only a developer's
// build falls back to the source checkout; an installed or copied binary never picks up
// a stray checkout, wherever it lies.
bool is_build_tree_binary(const fs::path& executable_dir, const fs::path& build_binary_dir) {
  std::error_code ec;
  return !executable_dir.empty() && !build_binary_dir.empty() &&
         fs::equivalent(executable_dir, build_binary_dir, ec);
}

}  // namespace

std::optional<fs::path> find_resources(const ResourceSearch& search, std::string& problem) {
  std::error_code ec;
  if (search.option) {
    // A folder named by the user is taken as it is (tests and makers pass partial ones).
    if (fs::is_directory(*search.option, ec)) return *search.option;
    problem = "the resources folder " + search.option->string() + " does not exist";
    return std::nullopt;
  }
  if (!search.executable_dir.empty()) {
    const fs::path installed = (search.executable_dir / kInstalledRelative).lexically_normal();
    if (holds_resources(installed)) return installed;
  }
  if (is_build_tree_binary(search.executable_dir, search.build_binary_dir) &&
      holds_resources(search.source_resources))
    return search.source_resources;
  problem = "no resources found beside the executable (" +
            (search.executable_dir / kInstalledRelative).lexically_normal().string() +
            "); give --resources DIR";
  return std::nullopt;
}

ResourceSearch this_process_search(std::optional<fs::path> option) {
  ResourceSearch search;
  search.option = std::move(option);
  if (char* base = SDL_GetBasePath()) {
    search.executable_dir = base;
    SDL_free(base);
  }
  search.build_binary_dir = PONDRIX_BUILD_BINARY_DIR;
  search.source_resources = PONDRIX_SOURCE_RESOURCES_DIR;
  return search;
}

}  // namespace pondrix
