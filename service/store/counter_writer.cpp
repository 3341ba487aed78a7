#include "service/store/counter_writer.h"

#include <algorithm>
#include <chrono>

#include "service/store/counter_writer_stats.h"

namespace pondrix::content {
namespace {

// A group is closed once no increment has come for kQuietGap, or kMaxGather after it
// was opened. The replies of one group go out together and their clients' next
// requests come back within moments of each other: without the wait the first of
// them would start a sync of its own and the rest would queue behind it, halving
// the group. The wait is a small part of one sync to disk.
constexpr auto kQuietGap = std::chrono::microseconds(100);
constexpr auto kMaxGather = std::chrono::microseconds(1000);

}  // namespace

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
    // Under the lock, so that the writer cannot take it away before it is added.
    counter_writer_stats().queued.fetch_add(1, std::memory_order_relaxed);
  }
  wake_.notify_one();
}

void CounterWriter::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;
    gather(lock);
    std::vector<PendingCount> group;
    group.swap(queue_);
    lock.unlock();
    const std::vector<CountResult> results = write_group_(group);
    counter_writer_stats().record_group(group.size());
    for (size_t i = 0; i < group.size(); ++i) {
      group[i].done(i < results.size() ? results[i] : CountResult::kFailed);
    }
    counter_writer_stats().queued.fetch_sub(static_cast<int64_t>(group.size()),
                                            std::memory_order_relaxed);
    lock.lock();
  }
}

void CounterWriter::gather(std::unique_lock<std::mutex>& lock) {
  const auto closes = std::chrono::steady_clock::now() + kMaxGather;
  while (!stopping_) {
    const size_t seen = queue_.size();
    const auto until = std::min(closes, std::chrono::steady_clock::now() + kQuietGap);
    if (!wake_.wait_until(lock, until, [&] { return stopping_ || queue_.size() > seen; })) return;
  }
}

}  // namespace pondrix::content
