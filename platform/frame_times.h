#pragma once
// How long the last frames took: a ring of the most recent frames' start (wall clock)
// and duration, for telling whether the app keeps its 30 frames a second while it
// works. The window records into one when the environment names a file in
// PONDRIX_FRAME_TIMES, and writes it there as it closes (see write()).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace px {

struct FrameTime {
  int64_t start_us = 0;     // wall clock, microseconds since the epoch
  int64_t duration_us = 0;  // from the frame's start to its picture presented
};

class FrameTimes {
 public:
  // About nine minutes of frames at 30 a second.
  static constexpr size_t kDefaultCapacity = 16384;

  explicit FrameTimes(size_t capacity = kDefaultCapacity);

  void record(const FrameTime& frame);
  // The frames kept, oldest first.
  std::vector<FrameTime> frames() const;
  // One line a frame, oldest first: "START_US DURATION_US". False when it cannot write.
  bool write(const std::string& file) const;

 private:
  std::vector<FrameTime> ring_;
  size_t capacity_;
  size_t next_ = 0;  // where the next frame goes once the ring is full
};

// The file PONDRIX_FRAME_TIMES names, or "" when it names none.
std::string frame_times_file();

}  // namespace px
