#pragma once
// What a killed publication leaves in a data folder, cleared by the next run of the
// authoring tool and by serve at start: staging folders nobody holds, a package folder
// moved into place whose catalogue row was never committed, and the folder of an update
// exchanged for the published one whose row was never changed. The first two are
// removed, not kept: the package was never published, and publishing it again from the
// author's folder makes it whole. The third goes back to the staging folder and the
// published version, kept there, comes back into place.

#include <filesystem>
#include <string>
#include <vector>

#include "service/store/content_store.h"

namespace pondrix::content {

struct RecoveryReport {
  std::vector<std::string> removed;  // one line per folder removed
  std::vector<std::string> failed;   // one line per thing that could not be checked or removed
};

// Never throws; a data folder without a files folder has nothing to clear. store is
// the one that holds the data folder's catalogue.
RecoveryReport recover_interrupted_publication(const std::filesystem::path& data_dir,
                                               ContentStore& store);

// Runs the recovery and logs every line of its report.
void recover_and_log(const std::filesystem::path& data_dir, ContentStore& store);

}  // namespace pondrix::content
