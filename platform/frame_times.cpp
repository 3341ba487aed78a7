/*
 * Keeps the latest frames in a ring that grows to its capacity and then overwrites its oldest
 * entry, and writes them out in time order.
 */
#include "platform/frame_times.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace px {

// At least one slot, since record() takes an index modulo the capacity.
FrameTimes::FrameTimes(size_t capacity) : capacity_(std::max<size_t>(1, capacity)) {}

void FrameTimes::record(const FrameTime& frame) {
  if (ring_.size() < capacity_) {
    ring_.push_back(frame);
    return;
  }
  ring_[next_] = frame;
  next_ = (next_ + 1) % capacity_;
}

// With capacity 3 and frames A, B, C, D the ring holds D, B, C and next_ is 1: B, C come first,
// then D.
std::vector<FrameTime> FrameTimes::frames() const {
  std::vector<FrameTime> oldest_first(ring_.begin() + static_cast<std::ptrdiff_t>(next_),
                                      ring_.end());
  oldest_first.insert(oldest_first.end(), ring_.begin(),
                      ring_.begin() + static_cast<std::ptrdiff_t>(next_));
  return oldest_first;
}

bool FrameTimes::write(const std::string& file) const {
  std::FILE* out = std::fopen(file.c_str(), "w");
  if (out == nullptr) return false;
  for (const FrameTime& frame : frames())
    std::fprintf(out, "%lld %lld\n", static_cast<long long>(frame.start_us),
                 static_cast<long long>(frame.duration_us));
  return std::fclose(out) == 0;
}

std::string frame_times_file() {
  const char* file = std::getenv("PONDRIX_FRAME_TIMES");
  return file == nullptr ? "" : file;
}

}  // namespace px
