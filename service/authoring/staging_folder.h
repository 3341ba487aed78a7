#pragma once
// A folder in DATA/files where a publication builds its archives before they are
// moved into place. The folder stays locked (flock) while its owner runs, so that a
// later run can tell the folder of a killed run, which nobody holds, from the folder
// of a run still at work, and removes only the former.

#include <filesystem>

#include "service/unique_fd.h"

namespace pondrix::content {

class StagingFolder {
 public:
  // Creates ".staging-XXXXXX" in files and locks it; throws std::runtime_error.
  explicit StagingFolder(const std::filesystem::path& files);
  ~StagingFolder();  // removes the folder with whatever is left in it
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  UniqueFd lock_;
};

bool is_staging_name(const std::string& file_name);

// The lock of a staging folder that no running publication holds, taken and kept while
// the result is open; a closed one when a publication holds it or it is not there.
UniqueFd lock_abandoned_staging(const std::filesystem::path& folder);

// Removes the staging folders in files that no running publication holds; returns
// how many it removed. Never throws: what cannot be removed is left for a later run.
int remove_abandoned_staging(const std::filesystem::path& files);

}  // namespace pondrix::content
