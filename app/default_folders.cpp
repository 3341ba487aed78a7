#include "app/default_folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/log.h"

namespace pondrix {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAppFolder = "pondrix";

// An XDG base directory: the variable when it holds an absolute path, else the default
// under $HOME.
std::optional<fs::path> base_dir(const char* variable, const char* under_home) {
  const char* set = std::getenv(variable);
  if (set && *set == '/') return fs::path(set);
  const char* home = std::getenv("HOME");
  if (!home || !*home) return std::nullopt;
  return fs::path(home) / under_home;
}

}  // namespace

std::optional<fs::path> default_settings_dir() {
  auto base = base_dir("XDG_CONFIG_HOME", ".config");
  if (!base) return std::nullopt;
  return *base / kAppFolder;
}

std::optional<fs::path> default_documents_dir() {
  auto base = base_dir("XDG_DATA_HOME", ".local/share");
  if (!base) return std::nullopt;
  const fs::path dir = *base / kAppFolder;
  const fs::path earlier_parent = *base / "Pondrix";
  const fs::path earlier = earlier_parent / kAppFolder;
  std::error_code ec;
  if (fs::exists(dir, ec) || !fs::is_directory(earlier, ec)) return dir;
  fs::rename(earlier, dir, ec);
  if (ec) {
    px::log(px::LogCategory::storage, px::LogPriority::warn,
            "cannot move the documents folder " + earlier.string() + " to " + dir.string() + " (" +
                ec.message() + "); using it where it is");
    return earlier;
  }
  px::log(px::LogCategory::storage, px::LogPriority::info,
          "moved the documents folder " + earlier.string() + " to " + dir.string());
  fs::remove(earlier_parent, ec);  // only when nothing else is in it
  return dir;
}

std::optional<std::filesystem::path> default_temp_dir(std::string& problem) {
  const char* env = std::getenv("TMPDIR");
  std::filesystem::path base = env && *env ? env : "/tmp";
  const uid_t uid = getuid();
  std::filesystem::path dir = base / ("pondrix-" + std::to_string(uid));
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    problem = "cannot make " + dir.string();
    return std::nullopt;
  }
  // A shared temporary directory lets anyone make this name first: use it only when it
  // is a real folder of ours that no one else can write into.
  struct stat info {};
  if (lstat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != uid ||
      (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    problem = dir.string() + " is not a private folder of this user; give --temp DIR";
    return std::nullopt;
  }
  return dir;
}

}  // namespace pondrix
