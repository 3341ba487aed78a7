/*
 * Turns a requested relative path into a checked archive name, and builds such names. The path
 * must hold exactly one slash, and the file part must repeat the package name before it, so a path
 * that mixes two packages is refused.
 */
#include "service/store/archive_files.h"

#include "service/package_name_rules.h"

namespace pondrix::content {
namespace {

// A question number in decimal without leading zeros, 1 to kMaxQuestions.
std::optional<int> parse_question_number(std::string_view digits) {
  // At most three digits keep the value within kMaxQuestions and clear of overflow. With no
  // leading zero each question has one spelling: "7" passes, "07" and "0" do not.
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
  // The size test leaves room for at least one digit and keeps the length given to substr below
  // from wrapping. For package "abc", "abc_pdx.zip" has 11 characters, just prefix and suffix, and
  // is refused; "abc_pdx12.zip" leaves "12".
  if (file.size() <= prefix.size() + kSuffix.size() || !file.starts_with(prefix) ||
      !file.ends_with(kSuffix)) {
    return std::nullopt;
  }
  const std::string_view digits =
      file.substr(prefix.size(), file.size() - prefix.size() - kSuffix.size());
  if (!parse_question_number(digits)) return std::nullopt;
  return name;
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

std::filesystem::path canonical_files_root(const std::filesystem::path& data_dir) {
  return std::filesystem::weakly_canonical(std::filesystem::absolute(data_dir)) / "files";
}

}  // namespace pondrix::content
