#include "platform/zip_extractor.h"

#include <utility>

#include "platform/background_work.h"

namespace px {

// The extractions are jobs of a worker of their own, so that a long one holds up no
// other background work; the callbacks never leave the main thread.
// The browser steps the extraction from pump() instead (backends/web).
#if !defined(__EMSCRIPTEN__)

struct ZipExtractor::Impl {
  explicit Impl(ZipLimits l) : limits(l) {}

  const ZipLimits limits;
  BackgroundWork work;
};

ZipExtractor::ZipExtractor(ZipLimits limits) : impl_(std::make_unique<Impl>(limits)) {}

ZipExtractor::~ZipExtractor() = default;

void ZipExtractor::extract(const std::string& archive, const std::string& dest_dir,
                           ZipFolders folders, std::function<void(const ExtractResult&)> on_done) {
  impl_->work.run<ExtractResult>(
      [archive, dest_dir, folders = std::move(folders), limits = impl_->limits] {
        return extract_zip(archive, dest_dir, limits, folders);
      },
      [on_done = std::move(on_done)](const ExtractResult& result) {
        if (on_done) on_done(result);
      });
}

void ZipExtractor::pump() {
  impl_->work.pump();
}

size_t ZipExtractor::in_flight() const {
  return impl_->work.in_flight();
}

#endif

}  // namespace px
