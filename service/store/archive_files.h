#pragma once
// The package archives as plain files below DATA/files. A request names an archive
// by a fixed pattern; only a regular file reached without following any link, and
// whose resolved path is exactly the expected one, is ever opened.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "service/unique_fd.h"

namespace pondrix::content {

inline constexpr int kMaxQuestions = 999;

struct ArchiveName {
  std::string package;
  std::string file;  // "<name>_index.zip" or "<name>_pdx<N>.zip"
  bool is_index = false;
};

// "<name>/<name>_index.zip" or "<name>/<name>_pdx<N>.zip"; nullopt for anything else.
std::optional<ArchiveName> parse_archive_path(std::string_view relative);

std::string index_archive_file(std::string_view package);
std::string question_archive_file(std::string_view package, int question);

struct OpenedArchive {
  UniqueFd fd;
  uint64_t size = 0;
};

// files_root must be an absolute path without links (see canonical_files_root).
std::optional<OpenedArchive> open_archive(const std::filesystem::path& files_root,
                                          const ArchiveName& archive);

// DATA/files with every link in DATA resolved; the folder need not exist yet.
std::filesystem::path canonical_files_root(const std::filesystem::path& data_dir);

}  // namespace pondrix::content
