#include "narration/work_folder.h"

#include <stdlib.h>

#include <stdexcept>
#include <system_error>

namespace pondrix::narration {

namespace fs = std::filesystem;

WorkFolder::WorkFolder(const std::string& purpose) {
  std::string pattern = (fs::temp_directory_path() / ("pondrix-" + purpose + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a work folder");
  path_ = pattern;
}

WorkFolder::~WorkFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

}  // namespace pondrix::narration
