#pragma once
// One ZIP extraction, run to its end on the calling thread. The archive is read as the
// common tools write it (ZIP64 records, data descriptors) and refused whole, with
// nothing written, when a local header does not match its entry or an entry is
// absolute, holds "..", a backslash or a control character, is a link, repeats another
// entry's name, overlaps another entry's data, or when the entries would exceed the
// size, count or compression-ratio bounds or the free space of the destination. Entries
// outside the folders the archive may fill (the ".DS_Store" and "Thumbs.db" that
// desktop systems put beside a folder they pack) are left out and never written. Every entry is
// read to its end so that its CRC is checked. Files are written under temporary names and moved
// into place only once every entry has been read and checked, so a refused or failed extraction
// leaves the destination as it was. Existing files of the same name are replaced.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/storage_failure.h"

namespace px {

struct ZipLimits {
  uint64_t max_total_bytes = 512ull << 20;  // what one extraction may add to the folder
  uint64_t max_entry_bytes = 256ull << 20;
  uint64_t max_entries = 10000;
  uint64_t max_ratio = 200;                 // uncompressed / compressed, per entry...
  uint64_t ratio_floor_bytes = 1ull << 20;  // ...of entries larger than this
  // The whole archive's expanded size over its entries' compressed sizes, once it is
  // past ratio_floor_bytes: many small entries each under the floor add up too.
  // Pictures hardly compress; a large index CSV compresses about 13 to 1.
  uint64_t max_total_ratio = 50;
};

struct ExtractResult {
  bool ok = false;
  std::string error;
  // Set when the failure lies with the device or a size bound rather than the archive.
  StorageFailure storage = StorageFailure::none;
  uint64_t files = 0, bytes = 0;
  uint64_t skipped = 0;  // entries left out, outside the folders the archive may fill
};

// The top-level folders of the destination that an archive may write into; an entry
// that is not one of them and lies below none is left out. Empty: anywhere below the
// destination.
using ZipFolders = std::vector<std::string>;

// Used by the extractor's worker thread, the service's tests and the fuzzer.
// dest_dir must be an existing folder. Never throws; a refusal or failure comes back
// with ok false and a message naming the entry and the problem.
ExtractResult extract_zip(const std::string& archive, const std::string& dest_dir,
                          const ZipLimits& limits = {}, const ZipFolders& folders = {});

// One extraction a piece at a time, for a loop that must not wait for all of it (the
// browser, which has no worker thread): each step() does the checks, or writes one
// entry, or moves the files into place, and is false when nothing is left. Same checks
// and same outcome as extract_zip, which runs it to the end. Destroyed before the end,
// it rolls back what it wrote.
class SteppedExtraction {
 public:
  SteppedExtraction(const std::string& archive, const std::string& dest_dir,
                    const ZipLimits& limits = {}, ZipFolders folders = {});
  ~SteppedExtraction();
  SteppedExtraction(const SteppedExtraction&) = delete;
  SteppedExtraction& operator=(const SteppedExtraction&) = delete;

  bool step();
  const ExtractResult& result() const;  // once step() has returned false

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Removes the files that an extraction stopped part-way (the app killed while it ran)
// left below dest_dir under their temporary names; nothing else is touched and no link
// is followed. Returns how many went. Only while no extraction into dest_dir runs.
uint64_t remove_unfinished_extractions(const std::string& dest_dir);

}  // namespace px
