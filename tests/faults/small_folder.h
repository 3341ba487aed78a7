#pragma once
// A folder that holds only a little: a size-limited tmpfs mounted over it for as long
// as the object lives. Only root may mount, and a container may forbid it even then;
// mounted() says whether it worked and why_not() why it did not.

#include <cstdint>
#include <filesystem>
#include <string>

namespace pondrix::faults {

class SmallFolder {
 public:
  // `files`: how many files and folders it may hold, 0 for the tmpfs default.
  SmallFolder(std::filesystem::path at, uint64_t bytes, uint64_t files = 0);
  ~SmallFolder();
  SmallFolder(const SmallFolder&) = delete;
  SmallFolder& operator=(const SmallFolder&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& why_not() const { return why_not_; }
  // Bytes an unprivileged writer can still put there.
  uint64_t free_bytes() const;

 private:
  std::filesystem::path at_;
  bool mounted_ = false;
  std::string why_not_;
};

}  // namespace pondrix::faults
