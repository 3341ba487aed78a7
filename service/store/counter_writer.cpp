#include "service/store/counter_writer.h"

#include <algorithm>
#include <memory>

#include "service/service_log.h"

#include "service/store/counter_writer_stats.h"

namespace pondrix::content {
namespace {

// A group is closed once no increment has come for kQuietGap, or kMaxGather after it
// was opened. The replies of one group go out together and their clients' next
// requests come back within moments of each other: without the wait the first of
// them would start a sync of its own and the rest would queue behind it, halving
// the group. The wait is a small part of one sync to disk. Increments that came while
// the last group was being written are a group already, and go at once: under load
// each group is then what came during the write before it, and a like waits for one
// write less the gather (through nginx with four processes on one database, 1.2x to
// 1.3x the likes a second at 256 connections).
constexpr auto kQuietGap = std::chrono::microseconds(100);
constexpr auto kMaxGather = std::chrono::microseconds(1000);

}  // namespace

CounterWriter::CounterWriter(WriteGroup write_group, std::chrono::milliseconds tally_window)
    : write_group_(std::move(write_group)),
      tally_window_(tally_window),
      thread_([this] { run(); }) {}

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

// The writer is woken only by the first download of a window, which sets when the
// window closes; the others just add to their package's sum.
void CounterWriter::tally(std::string_view name, int64_t amount) {
  bool first = false;
  {
    std::lock_guard lock(mutex_);
    first = tallies_.empty();
    if (first) tallies_due_ = std::chrono::steady_clock::now() + tally_window_;
    const auto it = tallies_.find(name);
    if (it != tallies_.end()) {
      it->second += amount;
    } else {
      tallies_.emplace(std::string(name), amount);
    }
  }
  if (first) wake_.notify_one();
}

// Waits for a group the writer has taken to be written, so that what was tallied
// before the call is in the store when it returns.
bool CounterWriter::flush_tallies() {
  std::lock_guard writing(writing_);
  bool all_written = true;
  std::vector<PendingCount> group;
  {
    std::lock_guard lock(mutex_);
    take_tallies(group, false, &all_written);
  }
  if (!group.empty()) write(group);
  return all_written;
}

void CounterWriter::run() {
  std::unique_lock lock(mutex_);
  bool backlog = false;  // increments came while the last group was being written
  while (true) {
    wait_for_work(lock);
    if (stopping_ && queue_.empty() && tallies_.empty()) return;
    lock.unlock();
    std::lock_guard writing(writing_);  // taken before mutex_, as flush_tallies does
    lock.lock();
    if (!queue_.empty() && !backlog) gather(lock);
    std::vector<PendingCount> group;
    group.swap(queue_);
    const size_t queued = group.size();  // the tallies below were never queued
    // Due tallies ride along with the likes: one transaction instead of two.
    if (stopping_ || (!tallies_.empty() && std::chrono::steady_clock::now() >= tallies_due_))
      take_tallies(group, stopping_);
    lock.unlock();
    write(group, queued);
    lock.lock();
    backlog = !queue_.empty();
  }
}

void CounterWriter::wait_for_work(std::unique_lock<std::mutex>& lock) {
  while (!stopping_ && queue_.empty()) {
    if (tallies_.empty()) {
      wake_.wait(lock);
    } else if (std::chrono::steady_clock::now() >= tallies_due_) {
      return;
    } else {
      wake_.wait_until(lock, tallies_due_);
    }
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

// A tally the store refused goes back to be tried in the next window, so an outage of
// the store loses no download while the process lives.
void CounterWriter::take_tallies(std::vector<PendingCount>& group, bool final, bool* all_written) {
  for (auto& [name, amount] : tallies_) {
    CountDone done = [this, name = name, amount = amount, final, all_written](CountResult result) {
      if (result == CountResult::kCounted) return;
      if (all_written) *all_written = false;
      if (result == CountResult::kNoSuchPackage) {
        log_line(LogLevel::error, std::to_string(amount) + " downloads of " + name +
                                      " not counted: no such package");
      } else if (final) {
        log_line(LogLevel::error, std::to_string(amount) + " downloads of " + name +
                                      " not counted: the store did not take them at the stop");
      } else {
        tally(name, amount);
      }
    };
    group.push_back({Counter::kDownloads, name, std::move(done), amount});
  }
  tallies_.clear();
}

void CounterWriter::write(std::vector<PendingCount>& group, size_t from_queue) {
  if (group.empty()) return;  // a flush took the tallies first
  const std::vector<CountResult> results = write_group_(group);
  // The figures before the answers, so that a scrape sent after an answer shows its group.
  counter_writer_stats().record_group(group.size());
  counter_writer_stats().queued.fetch_sub(static_cast<int64_t>(from_queue),
                                          std::memory_order_relaxed);
  for (size_t i = 0; i < group.size(); ++i) {
    group[i].done(i < results.size() ? results[i] : CountResult::kFailed);
  }
}

}  // namespace pondrix::content
