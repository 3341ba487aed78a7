#pragma once
// Likes and downloads written in groups: every increment that arrives while one
// transaction is being made durable goes into the next one, so a single sync to disk
// covers many requests and no request thread waits for the disk. A group is held
// open for a moment while increments keep arriving, so that the clients answered by
// the last sync all make it into the next one. Each increment is still its own
// "n = n + k" statement. A like is answered only once it is written. A download is
// tallied in memory and written within the tally window, and at the latest when the
// writer stops: the reader does not wait for the disk, and a process killed outright
// loses at most the downloads of its last window.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "service/store/content_store.h"

namespace pondrix::content {

struct PendingCount {
  Counter counter;
  std::string name;
  CountDone done;
  int64_t amount = 1;  // a package's tallied downloads go as one increment
};

// How long a tallied download may wait in memory before it is written.
inline constexpr std::chrono::milliseconds kTallyWindow{1000};

class CounterWriter {
 public:
  // Writes a whole group in one transaction and gives one result per increment.
  using WriteGroup = std::function<std::vector<CountResult>(const std::vector<PendingCount>&)>;

  explicit CounterWriter(WriteGroup write_group,
                         std::chrono::milliseconds tally_window = kTallyWindow);
  ~CounterWriter();  // writes what is queued and tallied, then stops
  CounterWriter(const CounterWriter&) = delete;
  CounterWriter& operator=(const CounterWriter&) = delete;

  void add(Counter counter, std::string name, CountDone done);
  // amount more downloads of name, written within the tally window.
  void tally(std::string_view name, int64_t amount = 1);
  // Writes the tallied downloads now, on the caller's thread; false when the store did
  // not take all of them (those are kept and tried again).
  bool flush_tallies();

 private:
  void run();
  void wait_for_work(std::unique_lock<std::mutex>& lock);
  // Waits while increments keep coming (the lock is let go while it waits).
  void gather(std::unique_lock<std::mutex>& lock);
  // Moves the tallies into group; final: the writer stops, so a failed write is not
  // tried again but logged.
  void take_tallies(std::vector<PendingCount>& group, bool final, bool* all_written = nullptr);
  // Writes the group and answers each increment; from_queue of them were handed in by add.
  void write(std::vector<PendingCount>& group, size_t from_queue = 0);

  WriteGroup write_group_;
  const std::chrono::milliseconds tally_window_;
  std::mutex writing_;  // held while a group is taken and written
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<PendingCount> queue_;
  std::map<std::string, int64_t, std::less<>> tallies_;
  std::chrono::steady_clock::time_point tallies_due_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace pondrix::content
