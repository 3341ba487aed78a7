#pragma once
// Writes a new ZIP archive with libzip: the folder entry first, then the files in the
// order given. Pictures are stored as they are (they are compressed already); text is
// deflated. Times and attributes are fixed, so the same input gives the same archive.

#include <filesystem>
#include <string>
#include <vector>

namespace pondrix::content {

struct ZipFileEntry {
  std::string name;  // "folder/file"
  std::string data;
  bool deflate = false;
};

// Throws std::runtime_error; a half-written archive is removed.
void write_zip_archive(const std::filesystem::path& archive, const std::string& folder,
                       const std::vector<ZipFileEntry>& files);

}  // namespace pondrix::content
