#pragma once
// ZIP extraction off the main thread. The archive is opened with libzip's consistency
// checks and refused whole, with nothing written, when an entry is absolute, holds
// "..", a backslash or a control character, is a link, repeats another entry's name,
// overlaps another entry's data, or when the entries would exceed the size, count or
// compression-ratio bounds. Every entry is read to its end so that its CRC is checked.
// Files are written under temporary names and moved into place only once every entry
// has been read and checked, so a refused or failed extraction leaves the destination
// as it was. Existing files of the same name are replaced. Completions are delivered
// on the main thread by pump(). (In the browser, which has no worker thread, pump()
// itself runs the extraction in steps within a time budget per frame.)

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace px {

struct ZipLimits {
  uint64_t max_total_bytes = 1ull << 30;
  uint64_t max_entry_bytes = 256ull << 20;
  uint64_t max_entries = 10000;
  uint64_t max_ratio = 200;                 // uncompressed / compressed, per entry...
  uint64_t ratio_floor_bytes = 1ull << 20;  // ...of entries larger than this
};

struct ExtractResult {
  bool ok = false;
  std::string error;
  uint64_t files = 0, bytes = 0;
};

// The synchronous core, used by the worker thread, the service's tests and the fuzzer.
// dest_dir must be an existing folder. Never throws; a refusal or failure comes back
// with ok false and a message naming the entry and the problem.
ExtractResult extract_zip(const std::string& archive, const std::string& dest_dir,
                          const ZipLimits& limits = {});

// One extraction a piece at a time, for a loop that must not wait for all of it (the
// browser, which has no worker thread): each step() does the checks, or writes one
// entry, or moves the files into place, and is false when nothing is left. Same
// checks and same outcome as extract_zip, which runs it to the end. Destroyed before
// the end, it rolls back what it wrote.
class SteppedExtraction {
 public:
  SteppedExtraction(const std::string& archive, const std::string& dest_dir,
                    const ZipLimits& limits = {});
  ~SteppedExtraction();
  SteppedExtraction(const SteppedExtraction&) = delete;
  SteppedExtraction& operator=(const SteppedExtraction&) = delete;

  bool step();
  const ExtractResult& result() const;  // once step() has returned false

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

class ZipExtractor {
 public:
  explicit ZipExtractor(ZipLimits limits = {});
  // Waits for the extraction that is running; those not yet started are dropped, and
  // no completion is delivered after destruction.
  ~ZipExtractor();
  ZipExtractor(const ZipExtractor&) = delete;
  ZipExtractor& operator=(const ZipExtractor&) = delete;

  // Extractions run one at a time, in the order asked, on one worker thread: two
  // archives bound for the same folder never interleave. extract(), pump() and
  // in_flight() belong to the main thread.
  void extract(const std::string& archive, const std::string& dest_dir,
               std::function<void(const ExtractResult&)> on_done);
  void pump();               // delivers finished extractions on the calling (main) thread
  size_t in_flight() const;  // asked for and not yet delivered

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace px
