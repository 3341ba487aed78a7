#pragma once
// Where the app finds its pictures, sounds and music: the folder given by option, the
// installed folder beside the executable, or, for a developer's build, the source tree.

#include <filesystem>
#include <optional>
#include <string>

namespace pondrix {

struct ResourceSearch {
  std::optional<std::filesystem::path> option;  // --resources, when given
  std::filesystem::path executable_dir;         // the folder that holds the running binary
  std::filesystem::path build_binary_dir;       // where the build tree puts the binary
  std::filesystem::path source_resources;       // the source tree's resources folder
};

// The folder to read resources from; nothing, with `problem` set to one line, when no
// candidate holds the app's resources.
std::optional<std::filesystem::path> find_resources(const ResourceSearch& search,
                                                    std::string& problem);

// The search of this process: its own executable's folder and the build it came from.
ResourceSearch this_process_search(std::optional<std::filesystem::path> option);

}  // namespace pondrix
