// ENGINEERS: before you write any code, read /work/main/ENGINEERS.md (ground rules for everyone; this line will be removed by the lead).
#pragma once
// The three folders the app knows: read-only resources, the documents directory
// (database, unpacked packages, package pictures) and the temporary directory
// (downloads). Paths given to these calls are relative to a root.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace px {

enum class Root { resources, documents, temporary };

struct FolderRoots {
  std::filesystem::path resources, documents, temporary;
};

class Files {
 public:
  explicit Files(FolderRoots roots);
  virtual ~Files() = default;

  const FolderRoots& roots() const { return roots_; }
  // The full path, or nothing for a relative path that is absolute or has a ".."
  // component: nothing given here can leave its root.
  std::optional<std::filesystem::path> resolve(Root root, const std::string& relative) const;
  // As resolve(), with an empty path for a refused one.
  std::filesystem::path path(Root root, const std::string& relative = "") const;

  bool exists(Root root, const std::string& relative) const;
  // Names in a folder (files and folders, without "." and ".."), sorted; empty when
  // the folder is missing.
  std::vector<std::string> list(Root root, const std::string& relative) const;
  std::optional<std::string> read(Root root, const std::string& relative,
                                  uint64_t max_bytes = 64u << 20) const;
  // Writes a sibling temporary file, flushes it and renames it over the target, so a
  // reader never sees half a file. Creates missing parent folders.
  virtual bool write_atomic(Root root, const std::string& relative, std::string_view bytes);
  // Both are true when the thing was there and is gone; a root itself is never removed.
  bool remove_file(Root root, const std::string& relative);
  bool remove_folder(Root root, const std::string& relative);  // with everything in it

 private:
  FolderRoots roots_;
};

}  // namespace px
