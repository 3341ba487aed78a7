// One extraction as a whole process, for timing beside `unzip` as a whole process:
// px::extract_zip of ARCHIVE into the existing folder DEST, as the download scene runs
// it (every check, temporary names, moves into place). Exits 0 only when the archive
// was extracted with at least one file, and says how much it wrote.
//
//   extract_once ARCHIVE DEST

#include <cstdio>

#include "platform/zip_extractor.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: extract_once ARCHIVE DEST\n");
    return 2;
  }
  const px::ExtractResult result = px::extract_zip(argv[1], argv[2]);
  if (!result.ok || result.files == 0) {
    std::fprintf(stderr, "extract_once: %s\n",
                 result.ok ? "nothing extracted" : result.error.c_str());
    return 1;
  }
  std::printf("%llu files, %llu bytes\n", static_cast<unsigned long long>(result.files),
              static_cast<unsigned long long>(result.bytes));
  return 0;
}
