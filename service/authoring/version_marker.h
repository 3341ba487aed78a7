#pragma once
// The file ".version" in a package folder under DATA/files: the version of the package
// whose archives the folder holds and, after an update, the staging folder its
// predecessor was moved into. An update moves its folder into place before its row
// commits, so a folder whose version is not the catalogue's is one whose update died
// in between, and the marker says where the version it replaced lies. Neither the
// service nor a proxy serves it: only archive names are ever looked up.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace pondrix::content {

struct VersionMarker {
  int64_t version = 0;
  std::string replaced_into;  // ".staging-…" in DATA/files, or empty
};

// Throws std::runtime_error when the file cannot be written whole.
void write_version_marker(const std::filesystem::path& package_folder, const VersionMarker& marker);

// nullopt for a folder without a readable marker: one published before versions were
// kept, or restored from a backup, which copies archives alone.
std::optional<VersionMarker> read_version_marker(const std::filesystem::path& package_folder);

}  // namespace pondrix::content
