/*
 * Makes staging folders that are locked while in use and removes those left by processes that
 * died. The kernel drops a flock when its holder's last descriptor closes, even after a kill, so a
 * lock that can be taken marks a folder as abandoned.
 */
#include "service/authoring/staging_folder.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>

#include <stdexcept>
#include <string>
#include <system_error>

namespace pondrix::content {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPrefix = ".staging-";

UniqueFd open_folder(const fs::path& folder) {
  return UniqueFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

}  // namespace

StagingFolder::StagingFolder(const fs::path& files) {
  std::string pattern = (files / (std::string(kPrefix) + "XXXXXX")).string();
  // mkdtemp writes the chosen name over the X's in place, so pattern holds the real path
  // afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot create a staging folder in " + files.string());
  }
  path_ = pattern;
  lock_ = open_folder(path_);
  if (!lock_.is_open() || ::flock(lock_.get(), LOCK_EX | LOCK_NB) != 0) {
    // A constructor that throws never gets its destructor run, so the new folder is removed here.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
    throw std::runtime_error("cannot lock the staging folder " + path_.string());
  }
}

StagingFolder::~StagingFolder() {
  std::error_code ignored;
  // The lock is a member and is released after this body, so the folder stays held during its
  // removal.
  fs::remove_all(path_, ignored);
}

bool is_staging_name(const std::string& file_name) {
  return file_name.starts_with(kPrefix);
}

UniqueFd lock_abandoned_staging(const fs::path& folder) {
  UniqueFd held = open_folder(folder);
  // A lock had at once means its owner is gone: a running publication holds it.
  if (held.is_open() && ::flock(held.get(), LOCK_EX | LOCK_NB) != 0) held.reset();
  return held;
}

int remove_abandoned_staging(const fs::path& files) {
  std::error_code error;
  int removed = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(files, error)) {
    if (!is_staging_name(entry.path().filename().string())) continue;
    if (!entry.is_directory(error) || entry.is_symlink(error)) continue;
    // Held until the end of this pass, so the removal below happens under the lock.
    const UniqueFd folder = lock_abandoned_staging(entry.path());
    if (!folder.is_open()) continue;
    if (fs::remove_all(entry.path(), error) != static_cast<std::uintmax_t>(-1) && !error) ++removed;
  }
  return removed;
}

}  // namespace pondrix::content
