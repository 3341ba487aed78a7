#pragma once
// Which version of a file a cache entry was made from. Package pictures are rewritten
// in place (a new file renamed over the old one), so a path alone is not enough.

#include <sys/stat.h>

#include <cstdint>
#include <string>

namespace px {

struct FileIdentity {
  bool exists = false;
  uint64_t inode = 0, size = 0;
  int64_t mtime_ns = 0;

  static FileIdentity of(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    return {true, static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_size),
            static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
  }
  bool operator==(const FileIdentity&) const = default;
};

}  // namespace px
