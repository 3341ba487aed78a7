/*
 * Names the folders an archive's entries may go to, finds and reads the index CSV of an installed
 * package, and deletes archives by package name. Paths come from the layout functions, whose empty
 * result for a name ends the lookup or deletion before any file is touched. Installed content is
 * under the documents root, archives under the temporary one.
 */
#include "content/archive_install.h"

#include <filesystem>
#include <system_error>

#include "content/package_layout.h"

namespace pondrix {
namespace {

bool is_listing_noise(const std::string& entry) {
  return entry == "." || entry == ".." || entry == ".DS_Store";
}

// Looks at the entry itself without following a symbolic link, so a link named like the CSV does
// not count. A missing file or a failed status gives false, as the error code overload does not
// throw.
bool is_regular_file(const px::Files& files, const std::string& relative) {
  std::error_code ec;
  return std::filesystem::symlink_status(files.path(px::Root::documents, relative), ec).type() ==
         std::filesystem::file_type::regular;
}

// Folders of unsafe names are never built, so such a name gets only the leftovers'
// folder and any entry of its own is refused.
px::ZipFolders with_leftovers(const layout::Path& own) {
  px::ZipFolders folders{kArchiverLeftovers};
  if (own) folders.push_back(*own);
  return folders;
}

}  // namespace

px::ZipFolders index_archive_folders(std::string_view name) {
  return with_leftovers(layout::index_folder(name));
}

px::ZipFolders question_archive_folders(std::string_view name, int question) {
  return with_leftovers(layout::question_folder(name, question));
}

void remove_archiver_leftovers(px::Files& files) {
  if (files.exists(px::Root::documents, kArchiverLeftovers)) {
    files.remove_folder(px::Root::documents, kArchiverLeftovers);
  }
}

std::optional<std::string> find_index_csv(const px::Files& files, std::string_view name) {
  const auto folder = layout::index_folder(name);
  const auto file_name = layout::index_csv_file_name(name);
  if (!folder || !file_name) return std::nullopt;
  for (const std::string& entry : files.list(px::Root::documents, *folder)) {
    // The listed name must equal the expected one byte for byte, so a different case is no match
    // even on a file system that ignores case.
    if (is_listing_noise(entry) || entry != *file_name) continue;
    const std::string path = *folder + "/" + entry;
    if (is_regular_file(files, path)) return path;
  }
  return std::nullopt;
}

// An empty vector means no index CSV was found, while nullopt means one was found but its read
// gave nothing; callers must keep the two apart.
std::optional<std::vector<IndexRecord>> read_installed_index(px::Files& files,
                                                             std::string_view name) {
  remove_archiver_leftovers(files);
  const auto csv = find_index_csv(files, name);
  if (!csv) return std::vector<IndexRecord>{};
  const auto text = files.read(px::Root::documents, *csv, kMaxIndexCsvBytes);
  if (!text) return std::nullopt;
  return read_index_csv(*text);
}

bool delete_index_archive(px::Files& files, std::string_view name) {
  const auto archive = layout::index_archive(name);
  return archive && files.remove_file(px::Root::temporary, *archive);
}

bool delete_question_archive(px::Files& files, std::string_view name, int question) {
  const auto archive = layout::question_archive(name, question);
  return archive && files.remove_file(px::Root::temporary, *archive);
}

}  // namespace pondrix
