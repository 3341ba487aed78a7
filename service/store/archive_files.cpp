#include "service/store/archive_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

#include "service/package_name_rules.h"

namespace pondrix::content {
namespace {

// A question number in decimal without leading zeros, 1 to kMaxQuestions.
std::optional<int> parse_question_number(std::string_view digits) {
  if (digits.empty() || digits.size() > 3 || digits[0] == '0') return std::nullopt;
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::optional<ArchiveName> parse_archive_file(std::string_view package, std::string_view file) {
  ArchiveName name{std::string(package), std::string(file), false};
  if (file == index_archive_file(package)) {
    name.is_index = true;
    return name;
  }
  const std::string prefix = std::string(package) + "_pdx";
  constexpr std::string_view kSuffix = ".zip";
  if (file.size() <= prefix.size() + kSuffix.size() || !file.starts_with(prefix) ||
      !file.ends_with(kSuffix)) {
    return std::nullopt;
  }
  const std::string_view digits =
      file.substr(prefix.size(), file.size() - prefix.size() - kSuffix.size());
  if (!parse_question_number(digits)) return std::nullopt;
  return name;
}

std::string resolved_path(int fd) {
  std::array<char, 4096> buffer{};
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size() - 1);
  if (length <= 0) return {};
  return std::string(buffer.data(), static_cast<size_t>(length));
}

UniqueFd open_below(int parent, const std::string& name, int flags) {
  return UniqueFd(::openat(parent, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC));
}

}  // namespace

std::string index_archive_file(std::string_view package) {
  return std::string(package) + "_index.zip";
}

std::string question_archive_file(std::string_view package, int question) {
  return std::string(package) + "_pdx" + std::to_string(question) + ".zip";
}

std::optional<ArchiveName> parse_archive_path(std::string_view relative) {
  const size_t slash = relative.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view package = relative.substr(0, slash);
  const std::string_view file = relative.substr(slash + 1);
  if (!is_valid_package_name(package) || file.find('/') != std::string_view::npos) {
    return std::nullopt;
  }
  return parse_archive_file(package, file);
}

std::optional<OpenedArchive> open_archive(const std::filesystem::path& files_root,
                                          const ArchiveName& archive) {
  UniqueFd root(::open(files_root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!root.is_open()) return std::nullopt;
  UniqueFd folder = open_below(root.get(), archive.package, O_RDONLY | O_DIRECTORY);
  if (!folder.is_open()) return std::nullopt;
  UniqueFd file = open_below(folder.get(), archive.file, O_RDONLY | O_NONBLOCK);
  if (!file.is_open()) return std::nullopt;

  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  const std::filesystem::path expected = files_root / archive.package / archive.file;
  if (resolved_path(file.get()) != expected.string()) return std::nullopt;
  return OpenedArchive{std::move(file), static_cast<uint64_t>(info.st_size)};
}

std::filesystem::path canonical_files_root(const std::filesystem::path& data_dir) {
  return std::filesystem::weakly_canonical(std::filesystem::absolute(data_dir)) / "files";
}

}  // namespace pondrix::content
