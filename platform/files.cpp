/*
 * Reads, lists, writes and removes files below a set of root folders. The operations turn their
 * root and relative name into a path through resolve(), and treat a refused name as absent or
 * failed. A write fills a temporary sibling and renames it over the target, so a reader finds the
 * old bytes or the new ones, not a mixture.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <system_error>

#include "platform/whole_write.h"

namespace px {

namespace fs = std::filesystem;

namespace {

// The rename itself is made durable by flushing the folder that holds the name.
void sync_folder(const fs::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The same folder keeps the rename within one file system; the process id and counter keep
// simultaneous writers on separate files.
fs::path sibling_temp_name(const fs::path& target) {
  static std::atomic<uint64_t> counter{0};
  return target.parent_path() / ("." + target.filename().string() + ".tmp-" +
                                 std::to_string(::getpid()) + "-" + std::to_string(counter++));
}

}  // namespace

Files::Files(FolderRoots roots) : roots_(std::move(roots)) {}

std::optional<fs::path> Files::resolve(Root root, const std::string& relative) const {
  fs::path rel(relative);
  // Joining an absolute path to the base would replace the base altogether.
  if (rel.has_root_path()) return std::nullopt;
  for (const auto& part : rel)
    if (part == "..") return std::nullopt;
  // Without a settings folder of their own, settings live under documents.
  const bool own_settings = root == Root::settings && !roots_.settings.empty();
  const fs::path& base = root == Root::resources   ? roots_.resources
                         : root == Root::temporary ? roots_.temporary
                         : own_settings            ? roots_.settings
                                                   : roots_.documents;
  // Joining an empty name would leave a trailing separator on the base.
  return relative.empty() ? base : base / rel;
}

fs::path Files::path(Root root, const std::string& relative) const {
  return resolve(root, relative).value_or(fs::path{});
}

bool Files::exists(Root root, const std::string& relative) const {
  auto p = resolve(root, relative);
  std::error_code ec;
  return p && fs::exists(*p, ec);
}

bool Files::arriving(Root root, const std::string& relative, bool now) const {
  if (!arrival) return false;
  auto p = resolve(root, relative);
  std::error_code ec;
  // The hook is asked only about files not on disk yet.
  return p && !fs::exists(*p, ec) && arrival(p->string(), now);
}

std::vector<std::string> Files::list(Root root, const std::string& relative) const {
  std::vector<std::string> names;
  auto p = resolve(root, relative);
  if (!p) return names;
  std::error_code ec;
  // An error ends the walk with the names found so far; a missing folder gives an empty list.
  for (fs::directory_iterator it(*p, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::string> Files::read(Root root, const std::string& relative,
                                       uint64_t max_bytes) const {
  auto p = resolve(root, relative);
  std::error_code ec;
  if (!p || !fs::is_regular_file(*p, ec)) return std::nullopt;
  std::ifstream in(*p, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes;
  char chunk[64 * 1024];
  while (in) {
    in.read(chunk, sizeof chunk);
    bytes.append(chunk, static_cast<size_t>(in.gcount()));
    // Checked after each chunk, so an oversized file is given up at most 64 KiB past the bound;
    // exactly max_bytes still passes.
    if (bytes.size() > max_bytes) return std::nullopt;
  }
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool Files::write_atomic(Root root, const std::string& relative, std::string_view bytes,
                         WriteSync sync) {
  auto target = resolve(root, relative);
  if (!target || relative.empty() || !target->has_filename()) return false;
  std::error_code ec;
  fs::create_directories(target->parent_path(), ec);
  if (ec) return false;
  fs::path temp = sibling_temp_name(*target);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool durable = sync == WriteSync::durable;
  bool ok = write_all(fd, bytes) && (!durable || ::fsync(fd) == 0);
  // close() stands first so that the descriptor is released even after a failed write.
  ok = ::close(fd) == 0 && ok;
  if (ok) {
    fs::rename(temp, *target, ec);
    ok = !ec;
  }
  if (!ok) {
    fs::remove(temp, ec);
    return false;
  }
  // Follows the rename, whose new name it flushes; a failure here does not change the result.
  if (durable) sync_folder(target->parent_path());
  return true;
}

bool Files::remove_file(Root root, const std::string& relative) {
  auto p = resolve(root, relative);
  std::error_code ec;
  // symlink_status does not follow links, so a link to a folder is removed as a link.
  if (!p || relative.empty() || fs::is_directory(fs::symlink_status(*p, ec))) return false;
  return fs::remove(*p, ec) && !ec;
}

bool Files::remove_folder(Root root, const std::string& relative) {
  auto p = resolve(root, relative);
  std::error_code ec;
  if (!p) return false;
  auto inside = fs::path(relative).lexically_normal();
  // A name such as "././" normalises to the root itself, which remove_all would empty.
  if (inside.empty() || inside == "." || inside == "./") return false;
  if (!fs::is_directory(fs::symlink_status(*p, ec))) return false;
  fs::remove_all(*p, ec);
  return !ec;
}

}  // namespace px
