#pragma once
// Where each entry of a ZIP archive lies in the file, read from the central directory
// and the local headers by our own small reader. libzip's consistency checks compare
// every local header with its central entry and keep all entries before the central
// directory, but they do not compare entries with one another, so two entries whose
// bytes overlap (one entry's data holding another's header and data, the trick behind
// "overlapping" ZIP bombs) pass them. This reader exists for that check, and doubles as
// a second opinion on the names: an archive the two readers see differently is refused.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace px {

struct ZipEntrySpan {
  std::string name;  // raw bytes as stored, NUL included if present
  uint64_t compressed_size = 0, size = 0;
  uint64_t begin = 0;  // the local header
  uint64_t end = 0;    // one past the compressed data (a data descriptor is not counted)
};

struct ZipLayout {
  std::vector<ZipEntrySpan> entries;  // in central-directory order
};

// nullopt with `error` set when the file is not an archive this reader understands, or
// when a local header does not name its entry as the central directory does. ZIP64
// records are read where the tools write them. Entries are read up to max_entries;
// more is an error.
std::optional<ZipLayout> read_zip_layout(const std::string& archive, uint64_t max_entries,
                                         std::string& error);

// A message naming two entries whose byte ranges overlap, or nullopt.
std::optional<std::string> find_overlap(const ZipLayout& layout);

}  // namespace px
