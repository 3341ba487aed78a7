/*
 * Reads a file into memory in one go, opening it first and then judging the open descriptor, so
 * the file that was checked is the one that is read. O_NONBLOCK keeps a named pipe from blocking
 * the open; it is then refused as no plain file.
 */
#include "service/authoring/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "service/unique_fd.h"

namespace pondrix::content {

std::variant<std::string, FileRefused> read_bounded_file(const std::filesystem::path& path,
                                                         size_t max_bytes) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd.is_open()) {
    // The open has already failed; this look only picks the clearer message.
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
      return FileRefused{"is a link; only plain files are published"};
    }
    return FileRefused{"cannot be opened"};
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return FileRefused{"is not a plain file"};
  }
  if (static_cast<uint64_t>(info.st_size) > max_bytes) {
    return FileRefused{"is larger than " + std::to_string(max_bytes) + " bytes"};
  }
  std::string bytes(static_cast<size_t>(info.st_size), '\0');
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0) return FileRefused{"cannot be read"};
    // The file shrank after its size was taken; the resize below cuts off the unread rest.
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

}  // namespace pondrix::content
