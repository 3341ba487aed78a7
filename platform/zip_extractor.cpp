#include "platform/zip_extractor.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace px {

// The jobs wait in one queue for the worker and come back in another for pump(); the
// callbacks never leave the main thread.
// The browser steps the extraction from pump() instead (backends/web).
#if !defined(__EMSCRIPTEN__)

struct ZipExtractor::Impl {
  struct Job {
    std::string archive, dest_dir;
    ZipFolders folders;
    std::function<void(const ExtractResult&)> on_done;
    ExtractResult result;
  };

  explicit Impl(ZipLimits l) : limits(l), worker([this] { work(); }) {}

  ~Impl() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    wake.notify_all();
    worker.join();
  }

  void work() {
    std::unique_lock lock(mutex);
    while (true) {
      wake.wait(lock, [this] { return stopping || !waiting.empty(); });
      if (stopping) return;
      Job job = std::move(waiting.front());
      waiting.pop_front();
      lock.unlock();
      job.result = extract_zip(job.archive, job.dest_dir, limits, job.folders);
      lock.lock();
      finished.push_back(std::move(job));
    }
  }

  const ZipLimits limits;
  mutable std::mutex mutex;
  std::condition_variable wake;
  std::deque<Job> waiting, finished;
  size_t undelivered = 0;  // touched only on the main thread
  bool stopping = false;
  std::thread worker;  // last: it starts once everything above is ready
};

ZipExtractor::ZipExtractor(ZipLimits limits) : impl_(std::make_unique<Impl>(limits)) {}

ZipExtractor::~ZipExtractor() = default;

void ZipExtractor::extract(const std::string& archive, const std::string& dest_dir,
                           ZipFolders folders, std::function<void(const ExtractResult&)> on_done) {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->waiting.push_back({archive, dest_dir, std::move(folders), std::move(on_done), {}});
  }
  ++impl_->undelivered;
  impl_->wake.notify_one();
}

void ZipExtractor::pump() {
  std::deque<Impl::Job> done;
  {
    std::lock_guard lock(impl_->mutex);
    done.swap(impl_->finished);
  }
  for (Impl::Job& job : done) {
    --impl_->undelivered;
    if (job.on_done) job.on_done(job.result);
  }
}

size_t ZipExtractor::in_flight() const {
  return impl_->undelivered;
}

#endif

}  // namespace px
