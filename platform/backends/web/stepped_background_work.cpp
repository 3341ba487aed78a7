// BackgroundWork in the browser. There is no worker thread, so pump() runs the jobs'
// steps on the main thread, in order, until the frame's share of time is spent, then
// makes the deliveries that are ready within the same share: a long job takes many
// frames, and no frame waits for a whole one. A step must leave the database with no
// statement or transaction open, since other work of the same thread runs between two
// steps.

#include <deque>

#include "platform/background_work.h"

namespace px {

struct BackgroundWork::Impl {
  std::deque<Step> waiting;  // the front one is the job under way
  std::deque<Delivery> delivered;
};

BackgroundWork::BackgroundWork() : impl_(std::make_unique<Impl>()) {}

BackgroundWork::~BackgroundWork() = default;

void BackgroundWork::run(Step step) {
  impl_->waiting.push_back(std::move(step));
}

void BackgroundWork::deliver(Delivery delivery) {
  impl_->delivered.push_back(std::move(delivery));
}

void BackgroundWork::pump() {
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + kFrameBudget;
  while (!impl_->waiting.empty() && Clock::now() < until) {
    // The step may queue further jobs: it is moved out of the queue only once done.
    if (!impl_->waiting.front()()) impl_->waiting.pop_front();
  }
  do {
    if (impl_->delivered.empty()) return;
    Delivery next = std::move(impl_->delivered.front());
    impl_->delivered.pop_front();
    next();
  } while (Clock::now() < until);
}

void BackgroundWork::wait_for_delivery(std::chrono::milliseconds) {}

size_t BackgroundWork::in_flight() const {
  return impl_->waiting.size() + impl_->delivered.size();
}

}  // namespace px
