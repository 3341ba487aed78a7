#pragma once
// A listening Unix socket at a path, for a proxy on the same machine: no TCP on
// either side of each request, and who may connect is set by the file's mode and
// the folder's, not by an address. A socket file left by a process that is gone is
// replaced; one that a live server still answers on, or a file that is no socket,
// stops the start.

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "service/unique_fd.h"

namespace pondrix::content {

class UnixListener {
 public:
  // Throws std::runtime_error naming the path and the reason.
  UnixListener(std::string path, mode_t mode);
  ~UnixListener();  // removes the socket file, unless another has taken its place
  UnixListener(const UnixListener&) = delete;
  UnixListener& operator=(const UnixListener&) = delete;

  // The listening descriptor, non-blocking, for the HTTP library to take over.
  int release() { return fd_.release(); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  UniqueFd fd_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

}  // namespace pondrix::content
