// Any bytes as a downloaded package archive, extracted as the app does it: the file in
// a scratch folder, the destination two folders below it, so that an entry climbing out
// with ".." lands where the check below sees it, and only a package's folders open to
// it. After every run nothing may stand outside the destination but the archive, the
// destination may hold only plain files and folders, and only inside those folders; a
// refused archive must leave it empty, and an accepted one must hold exactly the files
// and bytes reported, no more than the bounds let the archive's size expand to.

#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/zip_extraction.h"

namespace {

namespace fs = std::filesystem;

fs::path g_scratch;

fs::path archive() {
  return g_scratch / "in.zip";
}
fs::path destination() {
  return g_scratch / "app" / "documents";
}

void remove_scratch() {
  std::error_code ec;
  fs::remove_all(g_scratch, ec);
}

[[noreturn]] void fail(const char* what, const fs::path& path) {
  std::fprintf(stderr, "zip_extract: %s: %s\n", what, path.c_str());
  std::abort();
}

// Only the archive and the destination's own folders may stand outside it.
void check_nothing_outside() {
  const std::set<fs::path> allowed = {archive(), destination().parent_path(), destination()};
  for (const auto& entry : fs::directory_iterator(g_scratch))
    if (!allowed.count(entry.path())) fail("written outside the destination", entry.path());
  for (const auto& entry : fs::directory_iterator(destination().parent_path()))
    if (!allowed.count(entry.path())) fail("written outside the destination", entry.path());
}

struct Tree {
  uint64_t files = 0, bytes = 0, folders = 0;
};

Tree destination_tree() {
  Tree tree;
  for (const auto& entry : fs::recursive_directory_iterator(destination())) {
    const fs::file_status status = entry.symlink_status();
    if (fs::is_regular_file(status)) {
      ++tree.files;
      tree.bytes += entry.file_size();
    } else if (fs::is_directory(status)) {
      ++tree.folders;
    } else {
      fail("neither a file nor a folder", entry.path());
    }
  }
  return tree;
}

const px::ZipFolders kFolders = {"sea_index", "sea_pdx1", "__MACOSX"};
const px::ZipLimits kLimits;

// Only the folders the archive may fill stand at the top of the destination.
void check_only_own_folders() {
  for (const auto& entry : fs::directory_iterator(destination())) {
    const std::string name = entry.path().filename().string();
    if (std::find(kFolders.begin(), kFolders.end(), name) == kFolders.end() ||
        !fs::is_directory(entry.symlink_status()))
      fail("written outside the archive's folders", entry.path());
  }
}

// What an archive of `size` bytes may expand to: the whole-archive ratio past its floor.
uint64_t expansion_bound(uint64_t size) {
  return std::min(kLimits.max_total_bytes,
                  std::max(kLimits.ratio_floor_bytes, size * kLimits.max_total_ratio));
}

void check(const px::ExtractResult& result, uint64_t archive_size) {
  check_nothing_outside();
  const Tree tree = destination_tree();
  if (!result.ok && (tree.files != 0 || tree.folders != 0))
    fail("a refused archive left something behind", destination());
  if (!result.ok) return;
  check_only_own_folders();
  if (tree.files != result.files || tree.bytes != result.bytes)
    fail("the files do not match the report", destination());
  if (tree.bytes > expansion_bound(archive_size))
    fail("expanded past the bound for its size", destination());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = (fs::temp_directory_path() / "pondrix-fuzz-zip-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("zip_extract: cannot make a scratch folder");
    std::exit(1);
  }
  g_scratch = pattern;
  std::atexit(remove_scratch);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream out(archive(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  fs::create_directories(destination());
  check(px::extract_zip(archive().string(), destination().string(), kLimits, kFolders), size);
  fs::remove_all(destination());
  return 0;
}
