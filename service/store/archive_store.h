#pragma once
// Where the package archives' bytes are kept, behind one interface so that the routes
// never touch the file system themselves: the local folder today, another store (an
// object store, a mounted share) may take its place.

#include <cstdint>
#include <optional>

#include "service/store/archive_files.h"
#include "service/unique_fd.h"

namespace pondrix::content {

// One archive as it is served: its bytes and what a cache revalidates it by.
struct ArchiveFile {
  UniqueFd fd;
  uint64_t size = 0;
  int64_t modified_s = 0;  // Unix seconds of its last change
};

class ArchiveStore {
 public:
  virtual ~ArchiveStore() = default;
  // The archive's bytes, or nullopt when the store holds no such archive. Safe to call
  // from every request thread at once.
  virtual std::optional<ArchiveFile> open(const ArchiveName& name) = 0;
};

}  // namespace pondrix::content
