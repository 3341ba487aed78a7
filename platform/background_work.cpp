#include "platform/background_work.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace px {

// The jobs wait in one queue for the worker and their deliveries come back in another
// for pump(); deliveries never run off the main thread.
// The browser steps the jobs from pump() instead (backends/web).
#if !defined(__EMSCRIPTEN__)

struct BackgroundWork::Impl {
  Impl() : worker([this] { work(); }) {}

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
      Step step = std::move(waiting.front());
      waiting.pop_front();
      lock.unlock();
      // The steps of one job run back to back; stopping ends it between two of them.
      bool more = true;
      while (more && !stopping_now()) more = step();
      lock.lock();
      --unfinished;
    }
  }

  bool stopping_now() {
    std::lock_guard lock(mutex);
    return stopping;
  }

  mutable std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable ready;  // a delivery was handed
  std::deque<Step> waiting;
  std::deque<Delivery> delivered;
  size_t unfinished = 0;  // jobs queued or running
  bool stopping = false;
  std::thread worker;  // last: it starts once everything above is ready
};

BackgroundWork::BackgroundWork() : impl_(std::make_unique<Impl>()) {}

BackgroundWork::~BackgroundWork() = default;

void BackgroundWork::run(Step step) {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->waiting.push_back(std::move(step));
    ++impl_->unfinished;
  }
  impl_->wake.notify_one();
}

void BackgroundWork::deliver(Delivery delivery) {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->delivered.push_back(std::move(delivery));
  }
  impl_->ready.notify_all();
}

void BackgroundWork::wait_for_delivery(std::chrono::milliseconds at_most) {
  std::unique_lock lock(impl_->mutex);
  impl_->ready.wait_for(lock, at_most, [this] { return !impl_->delivered.empty(); });
}

void BackgroundWork::pump() {
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + kFrameBudget;
  do {
    Delivery next;
    {
      std::lock_guard lock(impl_->mutex);
      if (impl_->delivered.empty()) return;
      next = std::move(impl_->delivered.front());
      impl_->delivered.pop_front();
    }
    next();
  } while (Clock::now() < until);
}

size_t BackgroundWork::in_flight() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->unfinished + impl_->delivered.size();
}

#endif

}  // namespace px
