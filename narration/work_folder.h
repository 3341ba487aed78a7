#pragma once
// A fresh private folder in the system's temporary folder for the files of one run of the
// helper programs (one page narrated, one picture read), and the steps taken in it: files
// written and read whole, and the helper programs run there, each of which must succeed.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pondrix::narration {

// Removed with everything in it when it goes.
class WorkFolder {
 public:
  // "pondrix-<purpose>-XXXXXX"; throws std::runtime_error when it cannot be made.
  explicit WorkFolder(const std::string& purpose = "narration");
  ~WorkFolder();
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Both throw std::runtime_error naming the file when it cannot be written or read.
void write_file(const std::filesystem::path& file, std::string_view bytes);
std::string read_file(const std::filesystem::path& file);

// Runs argv (argv[0] a path) in the folder; throws std::runtime_error saying `what` failed,
// with the program's messages, unless it exits with 0.
void run_step(const std::vector<std::string>& argv, const std::filesystem::path& folder,
              const std::string& what);

}  // namespace pondrix::narration
