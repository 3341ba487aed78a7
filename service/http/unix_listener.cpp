#include "service/http/unix_listener.h"

#include <errno.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace pondrix::content {
namespace {

[[noreturn]] void fail(const std::string& path, const std::string& reason) {
  throw std::runtime_error("cannot listen on " + path + ": " + reason);
}

sockaddr_un address_of(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.empty()) fail("''", "no path given");
  if (path.size() >= sizeof address.sun_path) {
    fail(path, "the path is " + std::to_string(path.size()) + " bytes, a socket's may have " +
                   std::to_string(sizeof address.sun_path - 1));
  }
  std::memcpy(address.sun_path, path.data(), path.size());
  return address;
}

// A socket file nobody answers on is what a killed process leaves behind; one that
// answers belongs to a server that is running, which must not lose its address.
void clear_stale_socket(const std::string& path, const sockaddr_un& address) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    if (errno == ENOENT) return;
    fail(path, std::strerror(errno));
  }
  if (!S_ISSOCK(status.st_mode)) fail(path, "the path exists and is not a socket");
  UniqueFd probe(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!probe.is_open()) fail(path, std::strerror(errno));
  if (::connect(probe.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    fail(path, "another server is listening on it");
  }
  if (errno != ECONNREFUSED) fail(path, std::strerror(errno));
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) fail(path, std::strerror(errno));
}

}  // namespace

UnixListener::UnixListener(std::string path, mode_t mode) : path_(std::move(path)) {
  const sockaddr_un address = address_of(path_);
  clear_stale_socket(path_, address);
  // Non-blocking: the request threads all wait on it, and those that lose the race
  // for a connection must not stay in accept().
  fd_ = UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd_.is_open()) fail(path_, std::strerror(errno));
  if (::bind(fd_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    fail(path_, std::strerror(errno));
  }
  struct stat status {};
  if (::chmod(path_.c_str(), mode) != 0 || ::stat(path_.c_str(), &status) != 0 ||
      ::listen(fd_.get(), SOMAXCONN) != 0) {
    const std::string reason = std::strerror(errno);
    ::unlink(path_.c_str());
    fail(path_, reason);
  }
  device_ = status.st_dev;
  inode_ = status.st_ino;
}

UnixListener::~UnixListener() {
  struct stat status {};
  if (::lstat(path_.c_str(), &status) == 0 && status.st_dev == device_ && status.st_ino == inode_) {
    ::unlink(path_.c_str());
  }
}

}  // namespace pondrix::content
