#pragma once

#include <filesystem>

namespace resgen {

// Each family writes its pictures below the given root, under the exact names the screens use.
void make_chrome(const std::filesystem::path& resources);
void make_backgrounds(const std::filesystem::path& resources);
void make_row_strips(const std::filesystem::path& resources);
void make_builtin_package(const std::filesystem::path& resources);
void make_intro_wall(const std::filesystem::path& resources);
void make_seed_pictures(const std::filesystem::path& resources);
void make_demo_packages(const std::filesystem::path& packages);
// The worked example of service/AUTHORING.md, as its author's folder below examples.
void make_example_package(const std::filesystem::path& examples);
// The app icon in the desktop's sizes, under icons/.
void make_app_icon(const std::filesystem::path& resources);
// The app's own spoken words beside the pages' narration, under sound/.
void make_spoken_prompts(const std::filesystem::path& resources);

}  // namespace resgen
