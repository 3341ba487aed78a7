#pragma once
// The folders the app knows: read-only resources, the documents directory (database,
// unpacked packages, package pictures), the temporary directory (downloads) and the
// user's settings folder (settings.conf). Paths given to these calls are relative to a
// root.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace px {

enum class Root { resources, documents, temporary, settings };

// How long a write waits for the disk. `durable` flushes the file and its folder before
// it returns. `replaceable` is for files made again from what the app stores (the
// package pictures): it skips the flushes, so a crash may leave the old or an empty
// file in place, which the next write finds and replaces.
enum class WriteSync { durable, replaceable };

struct FolderRoots {
  std::filesystem::path resources, documents, temporary;
  std::filesystem::path settings{};  // empty: the documents directory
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
  // Set by a backend whose files come after the start (the browser fetches resources when
  // first needed): whether a file (a full path) that is not here is on its way; `now` asks
  // for it before the others.
  std::function<bool(const std::string& file, bool now)> arrival;
  // Not here, but on its way.
  bool arriving(Root root, const std::string& relative, bool now) const;
  // Names in a folder (files and folders, without "." and ".."), sorted; empty when
  // the folder is missing.
  std::vector<std::string> list(Root root, const std::string& relative) const;
  std::optional<std::string> read(Root root, const std::string& relative,
                                  uint64_t max_bytes = 64u << 20) const;
  // Writes a sibling temporary file, flushes it as `sync` says and renames it over the
  // target, so a reader never sees half a file. Creates missing parent folders.
  virtual bool write_atomic(Root root, const std::string& relative, std::string_view bytes,
                            WriteSync sync = WriteSync::durable);
  // Both are true when the thing was there and is gone; a root itself is never removed.
  bool remove_file(Root root, const std::string& relative);
  bool remove_folder(Root root, const std::string& relative);  // with everything in it

 private:
  FolderRoots roots_;
};

}  // namespace px
