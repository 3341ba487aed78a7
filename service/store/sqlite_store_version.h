#pragma once
// The version of an SQLite file as the reply cache needs it: a number that moves on
// after every commit of any connection, in this process or another. SQLite's data
// version tells a connection that others have committed since it last looked; each
// request thread looks through a watching connection of its own, so that no lock is
// held across the look, and any watcher that sees a change moves the shared number on.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

namespace pondrix::content {

class SqliteStoreVersion {
 public:
  SqliteStoreVersion(std::filesystem::path file, int busy_timeout_ms, bool read_only = false);
  ~SqliteStoreVersion();
  SqliteStoreVersion(const SqliteStoreVersion&) = delete;
  SqliteStoreVersion& operator=(const SqliteStoreVersion&) = delete;

  // Differs from every value returned before a commit that ended before this call.
  // Throws SQLite::Exception when the file cannot be read.
  uint64_t current();

 private:
  struct Watcher;

  std::unique_ptr<Watcher> take();
  void give_back(std::unique_ptr<Watcher> watcher);

  std::filesystem::path file_;
  int busy_timeout_ms_;
  bool read_only_;
  std::atomic<uint64_t> generation_{0};
  std::mutex mutex_;  // guards idle_ only
  std::vector<std::unique_ptr<Watcher>> idle_;
};

}  // namespace pondrix::content
