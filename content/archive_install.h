#pragma once
// What follows a successful extraction of a package archive into the documents
// directory: clearing away the archiver's "__MACOSX" folder, finding and reading the
// index CSV, and deleting the downloaded archive.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/index_csv.h"
#include "platform/files.h"
#include "platform/zip_extractor.h"

namespace pondrix {

inline constexpr const char* kArchiverLeftovers = "__MACOSX";
// Far above any real index (60,000 questions take 6 MiB) and still small enough to
// read whole on a phone; a larger CSV fails the install.
inline constexpr uint64_t kMaxIndexCsvBytes = 16u << 20;

// The folders below the documents directory that each archive may fill: its own and
// the archiver's leftovers, which are removed afterwards.
px::ZipFolders index_archive_folders(std::string_view name);
px::ZipFolders question_archive_folders(std::string_view name, int question);

// Removes "__MACOSX" from the documents directory, with everything in it.
void remove_archiver_leftovers(px::Files& files);

// The index CSV of package `name`: the regular file named exactly `<name>_index.csv`
// in `<name>_index/` (".DS_Store" and the like are passed over). nullopt when the
// folder or the file is missing or the name is not safe.
std::optional<std::string> find_index_csv(const px::Files& files, std::string_view name);

// After an index archive: clears the leftovers and reads the records of the package's
// index CSV; no records when there is no CSV (nothing is then imported). nullopt when
// the CSV is there but cannot be read whole (over kMaxIndexCsvBytes, a read error):
// the install then fails, as for a damaged archive.
std::optional<std::vector<IndexRecord>> read_installed_index(px::Files& files,
                                                             std::string_view name);

// Delete a downloaded archive from the temporary directory once it is installed.
bool delete_index_archive(px::Files& files, std::string_view name);
bool delete_question_archive(px::Files& files, std::string_view name, int question);

}  // namespace pondrix
