/*
 * Swaps a newly built package folder with the published one and can swap them back. Placing writes
 * the marker, fills the new folder with what it must inherit while nobody is served from it, and
 * exchanges the two as the last step. Two flags record which kind of move happened, and undoing
 * reverses just that one.
 */
#include "service/authoring/version_placement.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include "service/authoring/version_marker.h"
#include "service/store/archive_files.h"

namespace pondrix::content {
namespace {

namespace fs = std::filesystem;

std::optional<struct stat> stat_of(const fs::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return std::nullopt;
  return info;
}

void set_modified_seconds(const fs::path& file, time_t seconds) {
  // UTIME_OMIT leaves the access time alone; only the modification time is set.
  const struct timespec times[2] = {{0, UTIME_OMIT}, {seconds, 0}};
  if (::utimensat(AT_FDCWD, file.c_str(), times, 0) != 0) {
    throw fs::filesystem_error("cannot set the time of", file,
                               std::error_code(errno, std::generic_category()));
  }
}

}  // namespace

void exchange_folders(const fs::path& a, const fs::path& b) {
  if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) != 0) {
    throw fs::filesystem_error("cannot exchange", a, b,
                               std::error_code(errno, std::generic_category()));
  }
}

VersionPlacement::VersionPlacement(fs::path built, fs::path target, int questions)
    : built_(std::move(built)), target_(std::move(target)), questions_(questions) {}

void VersionPlacement::carry_earlier_questions() const {
  const std::string name = target_.filename().string();
  for (int n = questions_ + 1; n <= kMaxQuestions; ++n) {
    const std::string file = question_archive_file(name, n);
    const fs::path earlier = target_ / file;
    // Question archives are taken as numbered without gaps, so the first missing number ends the
    // search. With 3 new questions and 5 published ones, numbers 4 and 5 are carried and 6 stops
    // the loop.
    if (!fs::is_regular_file(fs::symlink_status(earlier))) break;
    // A link shares the file, its time and so its ETag; a copy is the fallback for a
    // file system without links.
    std::error_code error;
    fs::create_hard_link(earlier, built_ / file, error);
    if (error) {
      fs::copy_file(earlier, built_ / file);
      fs::last_write_time(built_ / file, fs::last_write_time(earlier));
    }
  }
}

void VersionPlacement::follow_earlier_times() const {
  for (const fs::directory_entry& entry : fs::directory_iterator(built_)) {
    if (entry.path().extension() != ".zip") continue;
    const std::optional<struct stat> earlier = stat_of(target_ / entry.path().filename());
    const std::optional<struct stat> now = stat_of(entry.path());
    // The same inode means a file linked by carry_earlier_questions: setting its time would change
    // the published archive too.
    if (!earlier || !now || earlier->st_ino == now->st_ino) continue;
    // Times count in whole seconds: an earlier 1000 turns a new 1000 or 990 into 1001, while 1005
    // stays.
    if (now->st_mtime <= earlier->st_mtime)
      set_modified_seconds(entry.path(), earlier->st_mtime + 1);
  }
}

void VersionPlacement::place(int64_t version) {
  const bool replacing = fs::is_directory(fs::symlink_status(target_));
  // The marker must be inside before the move, so that the folder never stands in place without
  // it. For .staging-ab12cd/animals it names .staging-ab12cd.
  write_version_marker(built_, {version, built_.parent_path().filename().string()});
  if (!replacing) {
    fs::rename(built_, target_);
    moved_ = true;
    return;
  }
  // Linking comes before the times are set, since the inode test there recognises the links.
  carry_earlier_questions();
  follow_earlier_times();
  exchange_folders(built_, target_);
  exchanged_ = true;
}

void VersionPlacement::undo() noexcept {
  std::error_code ignored;
  if (moved_) fs::rename(target_, built_, ignored);
  if (exchanged_) {
    try {
      exchange_folders(built_, target_);
    } catch (const fs::filesystem_error&) {
      // The next run's recovery finds the folder's version unlike the catalogue's and
      // puts the published one back from the staging folder the marker names.
    }
  }
  // With both flags cleared, a second call moves nothing.
  moved_ = exchanged_ = false;
}

}  // namespace pondrix::content
