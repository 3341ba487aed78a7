#pragma once
// Puts the folder built for a package's new version in the place of the published one
// in one step: the two folders are exchanged (renameat2 with RENAME_EXCHANGE), so that
// every request finds one version whole, never a mixture and never no folder. The
// version it replaces lands where the new one was built, in the staging folder, and
// goes with it; a download already under way outlives that, as an open file stays
// readable. Before the exchange:
//
//  - question archives of the published version past the new one's last question are
//    linked into the new folder: a device that installed the earlier index may still
//    ask for them;
//  - each new archive's modification time is put after that of the archive it replaces,
//    so that its ETag (time and size) and Last-Modified differ from the earlier one's
//    and no cache takes one for the other.

#include <cstdint>
#include <filesystem>

namespace pondrix::content {

class VersionPlacement {
 public:
  // built: DATA/files/.staging-…/<name>; target: DATA/files/<name>, which may be missing
  // (then the new folder is simply moved there).
  VersionPlacement(std::filesystem::path built, std::filesystem::path target, int questions);

  // Writes the folder's version marker, naming the staging folder the replaced version
  // goes to, and exchanges the folders. Throws std::filesystem::filesystem_error.
  void place(int64_t version);
  // Puts the published version back, when the transaction that placed it fails.
  void undo() noexcept;

 private:
  void carry_earlier_questions() const;
  void follow_earlier_times() const;

  std::filesystem::path built_, target_;
  int questions_;
  bool exchanged_ = false;
  bool moved_ = false;
};

// Exchanges two folders of one file system in one step. Throws filesystem_error.
void exchange_folders(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace pondrix::content
