// ZipExtractor in the browser. There is no worker thread, so pump() runs the waiting
// extractions on the main thread a step at a time (the checks, then one entry a step)
// and stops once the frame's share of time is spent: a large archive takes several
// frames, and no frame waits for a whole archive.

#include <chrono>
#include <deque>

#include "platform/zip_extractor.h"

namespace px {

namespace {

// Of a 33 ms frame, what extraction may take; a single large entry may run over.
constexpr std::chrono::milliseconds kStepBudget{8};

}  // namespace

struct ZipExtractor::Impl {
  struct Job {
    std::string archive, dest_dir;
    ZipFolders folders;
    std::function<void(const ExtractResult&)> on_done;
  };

  explicit Impl(ZipLimits l) : limits(l) {}

  const ZipLimits limits;
  std::deque<Job> waiting;
  std::unique_ptr<SteppedExtraction> running;  // of waiting.front()
};

ZipExtractor::ZipExtractor(ZipLimits limits) : impl_(std::make_unique<Impl>(limits)) {}

ZipExtractor::~ZipExtractor() = default;

void ZipExtractor::extract(const std::string& archive, const std::string& dest_dir,
                           ZipFolders folders, std::function<void(const ExtractResult&)> on_done) {
  impl_->waiting.push_back({archive, dest_dir, std::move(folders), std::move(on_done)});
}

void ZipExtractor::pump() {
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + kStepBudget;
  while (!impl_->waiting.empty() && Clock::now() < until) {
    Impl::Job& job = impl_->waiting.front();
    if (!impl_->running)
      impl_->running = std::make_unique<SteppedExtraction>(job.archive, job.dest_dir, impl_->limits,
                                                           job.folders);
    if (impl_->running->step()) continue;
    // One at a time, in the order asked, as on the desktop's worker thread.
    const ExtractResult result = impl_->running->result();
    auto on_done = std::move(job.on_done);
    impl_->running.reset();
    impl_->waiting.pop_front();
    if (on_done) on_done(result);
  }
}

size_t ZipExtractor::in_flight() const {
  return impl_->waiting.size();
}

}  // namespace px
