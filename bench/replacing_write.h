#pragma once
// How the floors write a package picture: as the app does, a temporary file renamed
// over the target, with no flush to disk.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace bench {

inline bool write_replacing(const std::filesystem::path& target, const std::string& bytes) {
  const std::filesystem::path temp = target.string() + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ::close(fd);
  return ok && std::rename(temp.c_str(), target.c_str()) == 0;
}

}  // namespace bench
