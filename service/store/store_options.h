#pragma once
// The settings every content store backend is opened with.

#include <cstdint>

namespace pondrix::content {

struct StoreOptions {
  // How long a write waits for a lock held by another writer before it is reported
  // busy (the request is then answered 503, never dropped).
  int busy_timeout_ms = 5000;
  // Registrations are refused while the data folder's disk has less free space than
  // this, which is kept for the counters (SQLite only: a server database has its own).
  uint64_t registration_reserve_bytes = 64ull << 20;
  // Only reads: for a data folder that cannot be written. Every write then fails
  // (likes, downloads' counts, registrations); the file must already be current.
  bool read_only = false;
  // How long a served download may be held in memory before it is written: at most
  // this much of the downloads is lost when the process is killed outright (a stop by
  // SIGTERM or SIGINT writes them all).
  int downloads_flush_ms = 1000;
};

}  // namespace pondrix::content
