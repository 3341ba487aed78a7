#pragma once
// The archives as plain files in one local folder (DATA/files), its folder opened once
// and kept open: each archive is then opened relative to it, below it only and
// without following any link, in one or two system calls.

#include <atomic>
#include <filesystem>
#include <mutex>

#include "service/store/archive_store.h"

namespace pondrix::content {

// How an archive is opened below the folder: with openat2 confined beneath it where
// the kernel allows that (else step by step), or always step by step, one openat per
// name, each refusing a link (the tests run both).
enum class BeneathOpen { kAtOnce, kStepByStep };

class LocalArchiveFolder : public ArchiveStore {
 public:
  // root: the folder itself, never a link to it. It need not exist yet: it is opened
  // at the first request that finds it (a fresh data folder gets it at its first
  // publication); from then on the folder opened is the one served.
  explicit LocalArchiveFolder(std::filesystem::path root, BeneathOpen how = BeneathOpen::kAtOnce);

  std::optional<ArchiveFile> open(const ArchiveName& name) override;

 private:
  int root_fd();

  std::filesystem::path root_;
  BeneathOpen how_;
  std::mutex opening_;
  UniqueFd root_fd_;
  std::atomic<int> ready_fd_{-1};  // root_fd_'s descriptor once it is open
};

}  // namespace pondrix::content
