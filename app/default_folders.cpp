#include "app/default_folders.h"

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace pondrix {

std::optional<std::filesystem::path> default_documents_dir() {
  char* pref = SDL_GetPrefPath("Pondrix", "pondrix");
  if (!pref) return std::nullopt;
  std::filesystem::path dir(pref);
  SDL_free(pref);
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
