#include "service/authoring/publication_recovery.h"

#include <optional>
#include <system_error>

#include "service/authoring/package_publisher.h"
#include "service/authoring/staging_folder.h"
#include "service/authoring/version_marker.h"
#include "service/authoring/version_placement.h"
#include "service/package_name_rules.h"
#include "service/service_log.h"

namespace pondrix::content {
namespace {

namespace fs = std::filesystem;

// Package folders without a catalogue row. Only names a package could have are
// looked at: anything else in DATA/files is not the publisher's to remove.
std::vector<std::string> orphan_folders(const fs::path& files, const PublishedVersions& published) {
  std::vector<std::string> orphans;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(files, error)) {
    const std::string name = entry.path().filename().string();
    if (!is_valid_package_name(name) || published.contains(name)) continue;
    if (entry.is_symlink(error) || !entry.is_directory(error)) continue;
    orphans.push_back(name);
  }
  return orphans;
}

void move_aside(const fs::path& files, const std::vector<std::string>& orphans,
                std::optional<StagingFolder>& trash, RecoveryReport& report) {
  if (orphans.empty()) return;
  trash.emplace(files);
  for (const std::string& name : orphans) {
    std::error_code error;
    fs::rename(files / name, trash->path() / name, error);
    const std::string folder = (files / name).generic_string();
    if (error) {
      report.failed.push_back("cannot remove " + folder + ": " + error.message());
    } else {
      report.removed.push_back("removed " + folder +
                               ": its publication was interrupted before the catalogue row "
                               "was written");
    }
  }
}

// Puts back the version the catalogue lists where an update died between exchanging
// its folder for the published one and committing its row: the folder's marker names
// the staging folder the published version went to.
void restore_interrupted_update(const fs::path& files, const std::string& name, int64_t listed,
                                RecoveryReport& report) {
  const fs::path folder = files / name;
  const std::optional<VersionMarker> marker = read_version_marker(folder);
  if (!marker || marker->version == listed) return;
  const fs::path staging = files / marker->replaced_into;
  const fs::path earlier = staging / name;
  const UniqueFd held =
      marker->replaced_into.empty() ? UniqueFd() : lock_abandoned_staging(staging);
  const std::optional<VersionMarker> earlier_marker = read_version_marker(earlier);
  const bool whole = held.is_open() && fs::is_directory(fs::symlink_status(earlier)) &&
                     (!earlier_marker || earlier_marker->version == listed);
  if (!whole) {
    report.failed.push_back(folder.generic_string() + " holds version " +
                            std::to_string(marker->version) + " of " + name +
                            ", the catalogue lists version " + std::to_string(listed) +
                            ", and that version's folder is gone: update the package again");
    return;
  }
  try {
    exchange_folders(earlier, folder);
    report.removed.push_back("put version " + std::to_string(listed) + " of " + name +
                             " back into " + folder.generic_string() +
                             ": its update was interrupted before the catalogue row was written");
  } catch (const std::exception& e) {
    report.failed.push_back("cannot put the published version back into " +
                            folder.generic_string() + ": " + e.what());
  }
}

// While publications are held no publication or update is between moving its folder
// into place and committing its row (it does both while holding them), so a folder
// without a row now is one whose publication died, and one of another version than its
// row one whose update died. The former is moved aside while they are held, which is
// quick, and removed after; the latter gets the listed version back.
void recover_folders(const fs::path& data_dir, ContentStore& store, RecoveryReport& report) {
  const fs::path files = files_folder(data_dir);
  std::optional<StagingFolder> trash;  // declared first: removed after the hold ends
  store.while_publications_held([&](const PublishedVersions& published) {
    for (const auto& [name, version] : published)
      restore_interrupted_update(files, name, version, report);
    move_aside(files, orphan_folders(files, published), trash, report);
  });
}

}  // namespace

RecoveryReport recover_interrupted_publication(const fs::path& data_dir, ContentStore& store) {
  RecoveryReport report;
  const fs::path files = files_folder(data_dir);
  std::error_code error;
  if (!fs::is_directory(fs::symlink_status(files, error))) return report;
  try {
    recover_folders(data_dir, store, report);
  } catch (const std::exception& e) {
    report.failed.push_back("cannot check " + files.generic_string() +
                            " for interrupted publications: " + e.what());
  }
  // After the folders: an interrupted update's staging folder holds the version to put back.
  const int staging = remove_abandoned_staging(files);
  if (staging > 0) {
    report.removed.push_back("removed " + std::to_string(staging) +
                             " staging folder(s) of interrupted publications in " +
                             files.generic_string());
  }
  return report;
}

void recover_and_log(const fs::path& data_dir, ContentStore& store) {
  const RecoveryReport report = recover_interrupted_publication(data_dir, store);
  for (const std::string& line : report.removed) log_line(LogLevel::info, line);
  for (const std::string& line : report.failed) log_line(LogLevel::error, line);
}

}  // namespace pondrix::content
