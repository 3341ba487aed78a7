#pragma once
// ZIP extraction off the main thread. The archive is opened with libzip's consistency
// checks and refused whole, with nothing written, when an entry is absolute, holds
// "..", a backslash or a control character, is a link, repeats another entry's name,
// overlaps another entry's data, or when the entries would exceed the size, count or
// compression-ratio bounds. Every entry is read to its end so that its CRC is checked.
// Completions are delivered on the main thread by pump().

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace px {

struct ZipLimits {
  uint64_t max_total_bytes = 1ull << 30;
  uint64_t max_entry_bytes = 256ull << 20;
  uint64_t max_entries = 10000;
  uint64_t max_ratio = 200;  // uncompressed / compressed, per entry
};

struct ExtractResult {
  bool ok = false;
  std::string error;
  uint64_t files = 0, bytes = 0;
};

// The synchronous core, used by the worker thread, the service's tests and the fuzzer.
ExtractResult extract_zip(const std::string& archive, const std::string& dest_dir,
                          const ZipLimits& limits = {});

class ZipExtractor {
 public:
  explicit ZipExtractor(ZipLimits limits = {});
  ~ZipExtractor();  // waits for running extractions
  ZipExtractor(const ZipExtractor&) = delete;
  ZipExtractor& operator=(const ZipExtractor&) = delete;

  void extract(const std::string& archive, const std::string& dest_dir,
               std::function<void(const ExtractResult&)> on_done);
  void pump();  // delivers finished extractions on the calling (main) thread
  size_t in_flight() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace px
