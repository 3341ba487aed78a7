/*
 * Queues counts from callers and writes them in groups on one background thread, which then calls
 * each count's done.
 */
#include "service/counter_writer.h"

namespace pondrix::content {

CounterWriter::CounterWriter(WriteGroup write_group)
    : write_group_(std::move(write_group)), thread_([this] { run(); }) {}

CounterWriter::~CounterWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void CounterWriter::add(Counter counter, std::string name, CountDone done) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({counter, std::move(name), std::move(done)});
  }
  wake_.notify_one();
}

void CounterWriter::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    // Reached only when stopping: counts still queued are written before the thread ends.
    if (queue_.empty()) return;
    std::vector<PendingCount> group;
    group.swap(queue_);
    // Unlocked during the write and the callbacks, so add can queue the next group meanwhile.
    lock.unlock();
    const std::vector<CountResult> results = write_group_(group);
    for (size_t i = 0; i < group.size(); ++i) {
      // With 2 results for 3 counts, the third is reported as failed.
      group[i].done(i < results.size() ? results[i] : CountResult::kFailed);
    }
    lock.lock();
  }
}

}  // namespace pondrix::content
