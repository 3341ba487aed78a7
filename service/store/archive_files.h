#pragma once
// The names of the package archives below DATA/files. A request names an archive by a
// fixed pattern; nothing else is ever looked up (the bytes: archive_store.h).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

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

// DATA/files with every link in DATA resolved; the folder need not exist yet.
std::filesystem::path canonical_files_root(const std::filesystem::path& data_dir);

}  // namespace pondrix::content
