#pragma once
// ZIP extraction off the main thread: extract_zip (platform/zip_extraction.h) runs on
// one worker thread, and the completions are delivered on the main thread by pump().
// (The browser has no worker thread: its ZipExtractor, in backends/web, runs the
// extraction in steps from pump() within a time budget per frame.)

#include <functional>
#include <memory>
#include <string>

#include "platform/zip_extraction.h"

namespace px {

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
  void extract(const std::string& archive, const std::string& dest_dir, ZipFolders folders,
               std::function<void(const ExtractResult&)> on_done);
  void pump();               // delivers finished extractions on the calling (main) thread
  size_t in_flight() const;  // asked for and not yet delivered

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace px
