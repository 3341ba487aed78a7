#pragma once
// A fresh private folder in the system's temporary folder for the files of one run of
// a helper program, removed with everything in it when it goes.

#include <filesystem>
#include <string>

namespace pondrix::narration {

class WorkFolder {
 public:
  // "pondrix-<purpose>-XXXXXX"; throws std::runtime_error when it cannot be made.
  explicit WorkFolder(const std::string& purpose);
  ~WorkFolder();
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace pondrix::narration
