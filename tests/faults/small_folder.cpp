/*
 * Holds a size-limited tmpfs over a folder from constructor to destructor; a failed mount does not
 * throw but leaves the plain folder and a stored reason.
 */
#include "tests/faults/small_folder.h"

#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace pondrix::faults {

SmallFolder::SmallFolder(std::filesystem::path at, uint64_t bytes, uint64_t files)
    : at_(std::move(at)) {
  if (geteuid() != 0) {
    why_not_ = "mounting a size-limited tmpfs needs root";
    return;
  }
  std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  if (files != 0) options += ",nr_inodes=" + std::to_string(files);
  if (::mount("tmpfs", at_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    why_not_ = std::string("cannot mount a size-limited tmpfs: ") + std::strerror(errno);
    return;
  }
  // Set last, so the destructor never unmounts something this object did not mount.
  mounted_ = true;
}

SmallFolder::~SmallFolder() {
  // Lazily when something still holds a file open there, so the folder goes anyway.
  if (mounted_ && ::umount2(at_.c_str(), 0) != 0) ::umount2(at_.c_str(), MNT_DETACH);
}

uint64_t SmallFolder::free_bytes() const {
  struct statvfs space {};
  if (::statvfs(at_.c_str(), &space) != 0) return 0;
  // Blocks are counted in f_frsize units: 512 free blocks of 4096 bytes give 2097152.
  return static_cast<uint64_t>(space.f_bavail) * space.f_frsize;
}

}  // namespace pondrix::faults
