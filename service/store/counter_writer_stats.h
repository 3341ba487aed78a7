#pragma once
// What the counter writers of this process have done, for the service's metrics: how
// many increments wait to be written now, and how large each written group was. The
// figures are process-wide (every store's writer adds to them) and kept in atomics, so
// that the writer's path pays no more than an uncontended addition.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace pondrix::content {

// Upper bounds of the group-size buckets; a last bucket takes every larger group.
inline constexpr std::array<uint64_t, 11> kGroupSizeBounds = {1,  2,   4,   8,   16,  32,
                                                              64, 128, 256, 512, 1024};

struct CounterWriterStats {
  std::atomic<int64_t> queued{0};  // increments handed in and not yet answered
  std::atomic<uint64_t> groups{0};
  std::atomic<uint64_t> increments{0};  // the sum of the written groups' sizes
  std::array<std::atomic<uint64_t>, kGroupSizeBounds.size() + 1> group_sizes{};  // per bucket

  void record_group(size_t size);
};

CounterWriterStats& counter_writer_stats();

}  // namespace pondrix::content
