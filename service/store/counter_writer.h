#pragma once
// Likes and downloads written in groups: every increment that arrives while one
// transaction is being made durable goes into the next one, so a single sync to disk
// covers many requests and no request thread waits for the disk. A group is held
// open for a moment while increments keep arriving, so that the clients answered by
// the last sync all make it into the next one. Each increment is still its own
// "n = n + 1" statement, and each is answered only once it is written.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "service/store/content_store.h"

namespace pondrix::content {

struct PendingCount {
  Counter counter;
  std::string name;
  CountDone done;
};

class CounterWriter {
 public:
  // Writes a whole group in one transaction and gives one result per increment.
  using WriteGroup = std::function<std::vector<CountResult>(const std::vector<PendingCount>&)>;

  explicit CounterWriter(WriteGroup write_group);
  ~CounterWriter();  // writes what is queued, then stops
  CounterWriter(const CounterWriter&) = delete;
  CounterWriter& operator=(const CounterWriter&) = delete;

  void add(Counter counter, std::string name, CountDone done);

 private:
  void run();
  // Waits while increments keep coming (the lock is let go while it waits).
  void gather(std::unique_lock<std::mutex>& lock);

  WriteGroup write_group_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<PendingCount> queue_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace pondrix::content
