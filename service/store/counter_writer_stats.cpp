/*
 * Sorts written groups into size buckets, in one set of figures for the process.
 */
#include "service/store/counter_writer_stats.h"

#include <algorithm>

namespace pondrix::content {

void CounterWriterStats::record_group(size_t size) {
  // Finds the first bound not below size: 3 goes under bound 4, and 1025 gets index 11, the last
  // bucket.
  const auto bucket = std::ranges::lower_bound(kGroupSizeBounds, size) - kGroupSizeBounds.begin();
  group_sizes[static_cast<size_t>(bucket)].fetch_add(1, std::memory_order_relaxed);
  groups.fetch_add(1, std::memory_order_relaxed);
  increments.fetch_add(size, std::memory_order_relaxed);
}

CounterWriterStats& counter_writer_stats() {
  static CounterWriterStats stats;
  return stats;
}

}  // namespace pondrix::content
