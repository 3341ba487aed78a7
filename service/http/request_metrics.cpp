/*
 * Request threads call record, which turns a status and a duration into slot numbers and adds to
 * the counters of that thread's shard. A scrape calls exposition, which sums the shards into
 * Totals and writes each figure as a header followed by its samples. Everything is relaxed atomics
 * without a lock, so a scrape may catch a request with some of its counters added and others not
 * yet. Slot numbers index both the shards and the totals, so the slot functions, the label
 * functions and the array sizes must agree.
 */
#include "service/http/request_metrics.h"

#include <algorithm>
#include <cstdio>

#include "service/store/counter_writer_stats.h"
#include "service/store/postgres_schema.h"
#include "service/store/store_schema.h"

namespace pondrix::content {
namespace {

// Threads beyond this number share shards, which costs speed but no counts, since the counters are
// atomic.
constexpr size_t kShards = 16;

using Counter = std::atomic<uint64_t>;

// 404 gives slot 8, its place in kKnownStatuses; 418 is not found, so the end position, 16,
// becomes its slot. That is why kStatusSlots is one more than the list.
size_t status_slot(int status) {
  const auto* found = std::ranges::find(kKnownStatuses, status);
  return static_cast<size_t>(found - kKnownStatuses.begin());  // kKnownStatuses.size(): other
}

std::string status_label(size_t slot) {
  if (slot >= kKnownStatuses.size()) return "other";
  return kKnownStatuses[slot] == 0 ? "none" : std::to_string(kKnownStatuses[slot]);
}

// lower_bound finds the first bound not below the duration, so a bound is inclusive, as "le"
// requires. 3 ms falls in slot 5 (0.005); anything above 30 s gets the slot after the last bound,
// +Inf.
size_t duration_slot(std::chrono::nanoseconds duration) {
  const double seconds = std::chrono::duration<double>(duration).count();
  return static_cast<size_t>(std::ranges::lower_bound(kDurationBounds, seconds) -
                             kDurationBounds.begin());
}

// Nine significant digits without trailing zeros keep a bound short: 0.00025 prints as such, where
// std::to_string would give 0.000250.
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

void add(uint64_t& sum, const Counter& counter) {
  sum += counter.load(std::memory_order_relaxed);
}

// Must be written once for each metric name, ahead of its samples: the text format ties HELP and
// TYPE to the samples that follow.
void header(std::string& out, const char* name, const char* type, const char* help) {
  out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

// The labels go in as given, so the caller supplies the quotes and any escaping; with no labels
// the braces are left out.
void sample(std::string& out, const std::string& name, const std::string& labels,
            const std::string& value) {
  out += name;
  if (!labels.empty()) out += "{" + labels + "}";
  out += " " + value + "\n";
}

// Counts are written whole: a double would round them past 2^53.
void sample(std::string& out, const std::string& name, const std::string& labels, uint64_t value) {
  sample(out, name, labels, std::to_string(value));
}

std::string route_labels(size_t route) {
  return "route=\"" + std::string(route_label(static_cast<RouteName>(route))) + "\"";
}

// The shards summed: what one scrape shows.
struct Totals {
  // Starts at zero because add accumulates into it; plain integers suffice, as each scrape has its
  // own copy.
  std::array<std::array<uint64_t, kStatusSlots>, kRouteCount> requests{};
  std::array<std::array<uint64_t, kDurationSlots>, kRouteCount> durations{};
  std::array<uint64_t, kRouteCount> duration_ns{};
  std::array<uint64_t, kRouteCount> bytes{};
};

void counter_writer_figures(std::string& out) {
  const CounterWriterStats& stats = counter_writer_stats();
  header(out, "pondrix_counter_queue_length", "gauge",
         "Likes and downloads handed to the counter writer and not yet answered.");
  // The gauge is signed; a negative reading is shown as 0, since the cast would turn -1 into
  // 18446744073709551615.
  sample(out, "pondrix_counter_queue_length", "",
         static_cast<uint64_t>(std::max<int64_t>(0, stats.queued.load(std::memory_order_relaxed))));
  header(out, "pondrix_counter_commit_size", "histogram",
         "Increments written by each of the counter writer's transactions.");
  uint64_t cumulative = 0;
  for (size_t i = 0; i < stats.group_sizes.size(); ++i) {
    // Prometheus buckets are cumulative: slots holding 3, 2 and 1 are written as 3, 5 and 6.
    cumulative += stats.group_sizes[i].load(std::memory_order_relaxed);
    const std::string bound =
        i < kGroupSizeBounds.size() ? std::to_string(kGroupSizeBounds[i]) : "+Inf";
    sample(out, "pondrix_counter_commit_size_bucket", "le=\"" + bound + "\"", cumulative);
  }
  sample(out, "pondrix_counter_commit_size_sum", "",
         stats.increments.load(std::memory_order_relaxed));
  // Reuses the running total instead of reading the counters again, so the count equals the last
  // bucket even while the writer goes on adding.
  sample(out, "pondrix_counter_commit_size_count", "", cumulative);
}

// Which program answers, as Prometheus' *_info series say it: the value is always 1,
// the labels are what a dashboard joins on (the release a process runs during a
// rolling upgrade, the schemas it writes).
void build_info(std::string& out) {
  header(out, "pondrix_content_build_info", "gauge",
         "The release of pondrix-content and the store schemas it writes; always 1.");
  sample(out, "pondrix_content_build_info",
         std::string("version=\"") + PONDRIX_VERSION + "\",sqlite_schema=\"" +
             std::to_string(sqlite_schema_version()) + "\",postgres_schema=\"" +
             std::to_string(postgres_schema_version()) + "\"",
         std::string("1"));
}

}  // namespace

// Each shard starts on a cache line of its own, so that threads writing to different
// shards never share one.
struct alignas(64) RequestMetrics::Shard {
  std::array<std::array<Counter, kStatusSlots>, kRouteCount> requests{};
  std::array<std::array<Counter, kDurationSlots>, kRouteCount> durations{};
  std::array<Counter, kRouteCount> duration_ns{};
  std::array<Counter, kRouteCount> bytes{};
};

// make_unique value-initialises the array, so the counters start at zero.
RequestMetrics::RequestMetrics() : shards_(std::make_unique<Shard[]>(kShards)) {}

// Defined here because the unique_ptr can delete the shards only where Shard is a complete type.
RequestMetrics::~RequestMetrics() = default;

RequestMetrics::Shard& RequestMetrics::shard() {
  static std::atomic<size_t> next{0};
  // A thread takes its number at its first call and keeps it: the first gets shard 0, the
  // seventeenth shard 0 again. The number is shared by all RequestMetrics objects, which works
  // because each has kShards shards.
  thread_local const size_t index = next.fetch_add(1, std::memory_order_relaxed) % kShards;
  return shards_[index];
}

void RequestMetrics::record(RouteName route, int status, std::chrono::nanoseconds duration,
                            uint64_t bytes) {
  Shard& own = shard();
  const auto r = static_cast<size_t>(route);
  own.requests[r][status_slot(status)].fetch_add(1, std::memory_order_relaxed);
  own.durations[r][duration_slot(duration)].fetch_add(1, std::memory_order_relaxed);
  // Kept in whole nanoseconds so that the addition is a single integer one; a negative duration
  // counts as 0, since the cast would otherwise wrap it to a huge number.
  own.duration_ns[r].fetch_add(static_cast<uint64_t>(std::max<int64_t>(0, duration.count())),
                               std::memory_order_relaxed);
  own.bytes[r].fetch_add(bytes, std::memory_order_relaxed);
}

std::string RequestMetrics::exposition(StoreHealth store) const {
  Totals totals;
  for (size_t s = 0; s < kShards; ++s) {
    const Shard& shard = shards_[s];
    for (size_t r = 0; r < kRouteCount; ++r) {
      for (size_t i = 0; i < kStatusSlots; ++i) add(totals.requests[r][i], shard.requests[r][i]);
      for (size_t i = 0; i < kDurationSlots; ++i)
        add(totals.durations[r][i], shard.durations[r][i]);
      add(totals.duration_ns[r], shard.duration_ns[r]);
      add(totals.bytes[r], shard.bytes[r]);
    }
  }
  std::string out;
  build_info(out);
  header(out, "pondrix_requests_total", "counter", "Requests answered, by route and status.");
  for (size_t r = 0; r < kRouteCount; ++r) {
    for (size_t i = 0; i < kStatusSlots; ++i) {
      // Only pairs that have occurred are written, out of a possible 12 routes by 17 statuses, so
      // a series first appears with its first request.
      if (totals.requests[r][i] == 0) continue;
      sample(out, "pondrix_requests_total", route_labels(r) + ",status=\"" + status_label(i) + "\"",
             totals.requests[r][i]);
    }
  }
  header(out, "pondrix_request_duration_seconds", "histogram",
         "Time from a request's head to the end of its reply, by route.");
  for (size_t r = 0; r < kRouteCount; ++r) {
    uint64_t cumulative = 0;
    // This first pass only tells whether the route has any requests; the second starts again from
    // zero to write the running totals.
    for (size_t i = 0; i < kDurationSlots; ++i) cumulative += totals.durations[r][i];
    if (cumulative == 0) continue;
    cumulative = 0;
    for (size_t i = 0; i < kDurationSlots; ++i) {
      // Empty buckets are written too, repeating the total so far, so that a route shown at all
      // has its full set of bounds.
      cumulative += totals.durations[r][i];
      const std::string bound = i < kDurationBounds.size() ? number(kDurationBounds[i]) : "+Inf";
      sample(out, "pondrix_request_duration_seconds_bucket",
             route_labels(r) + ",le=\"" + bound + "\"", cumulative);
    }
    sample(out, "pondrix_request_duration_seconds_sum", route_labels(r),
           number(static_cast<double>(totals.duration_ns[r]) / 1e9));
    sample(out, "pondrix_request_duration_seconds_count", route_labels(r), cumulative);
  }
  header(out, "pondrix_response_bytes_total", "counter", "Reply body bytes sent, by route.");
  for (size_t r = 0; r < kRouteCount; ++r) {
    // A route that has sent no body bytes gets no line here, though it may have requests above.
    if (totals.bytes[r] != 0)
      sample(out, "pondrix_response_bytes_total", route_labels(r), totals.bytes[r]);
  }
  counter_writer_figures(out);
  header(out, "pondrix_store_reachable", "gauge",
         "1 while the store answers (as /healthz tells), 0 while it does not.");
  // The caller has already found out whether the store answers; nothing here asks it, so a scrape
  // does not wait for the store on this account.
  sample(out, "pondrix_store_reachable", "", std::string(store.reachable ? "1" : "0"));
  return out;
}

}  // namespace pondrix::content
