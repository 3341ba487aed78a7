/*
 * Makes a uniquely named folder and deletes it on destruction.
 */
#include "tests/support/temp_dir.h"

#include <stdlib.h>

#include <stdexcept>

namespace px::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "pondrix-test-XXXXXX").string();
  // mkdtemp writes the chosen name into `pattern`.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error code, a failed removal doesn't throw from the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace px::test
