#include "service/store/local_archive_folder.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace pondrix::content {
namespace {

constexpr int kFileFlags = O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC;

// Cleared once the kernel (or a sandbox's filter) turns openat2 down; the two-step
// open below then serves, as safe and one call dearer.
std::atomic<bool> openat2_available{true};

// openat2 resolves the whole relative path below root and refuses every link on the
// way: -1 with errno ELOOP, EXDEV or ENOENT for anything that would leave root.
int open_beneath_at_once(int root, const std::string& relative) {
  open_how how{};
  how.flags = kFileFlags;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
  return static_cast<int>(::syscall(SYS_openat2, root, relative.c_str(), &how, sizeof how));
}

// The package folder, then the file in it, neither of them a link.
UniqueFd open_step_by_step(int root, const ArchiveName& name) {
  UniqueFd folder(
      ::openat(root, name.package.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder.is_open()) return UniqueFd();
  return UniqueFd(::openat(folder.get(), name.file.c_str(), kFileFlags));
}

// The names are checked package and file names (parse_archive_path): neither holds a
// '/' or is "." or "..".
UniqueFd open_below(int root, const ArchiveName& name, BeneathOpen how) {
  if (how == BeneathOpen::kAtOnce && openat2_available.load(std::memory_order_relaxed)) {
    const int fd = open_beneath_at_once(root, name.package + "/" + name.file);
    if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return UniqueFd(fd);
    openat2_available.store(false, std::memory_order_relaxed);
  }
  return open_step_by_step(root, name);
}

}  // namespace

LocalArchiveFolder::LocalArchiveFolder(std::filesystem::path root, BeneathOpen how)
    : root_(std::move(root)), how_(how) {
  root_fd();
}

int LocalArchiveFolder::root_fd() {
  const int ready = ready_fd_.load(std::memory_order_acquire);
  if (ready >= 0) return ready;
  std::lock_guard lock(opening_);
  if (!root_fd_.is_open()) {
    root_fd_ = UniqueFd(::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (root_fd_.is_open()) ready_fd_.store(root_fd_.get(), std::memory_order_release);
  }
  return root_fd_.get();
}

std::optional<ArchiveFile> LocalArchiveFolder::open(const ArchiveName& name) {
  const int root = root_fd();
  if (root < 0) return std::nullopt;
  UniqueFd file = open_below(root, name, how_);
  struct stat info {};
  if (!file.is_open() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return std::nullopt;
  }
  return ArchiveFile{std::move(file), static_cast<uint64_t>(info.st_size),
                     static_cast<int64_t>(info.st_mtim.tv_sec)};
}

}  // namespace pondrix::content
