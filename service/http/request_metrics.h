#pragma once
// The service's request figures in Prometheus' text format: requests by route and
// status, their durations as a histogram with fixed buckets, and the bytes sent. A
// request is recorded with a few relaxed atomic additions into one of several shards,
// each on cache lines of its own and chosen by the recording thread, so the request
// threads do not fight over the same line; a scrape sums the shards.

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "service/http/route_names.h"

namespace pondrix::content {

// The statuses the service answers with, each its own label value; any other is "other".
// 0 (label "none") stands for a request that ended without a reply.
inline constexpr std::array<int, 16> kKnownStatuses = {0,   200, 206, 301, 302, 304, 400, 403,
                                                       404, 405, 413, 414, 416, 429, 500, 503};
inline constexpr size_t kStatusSlots = kKnownStatuses.size() + 1;

// Upper bounds of the duration buckets, in seconds; the last bucket is +Inf.
inline constexpr std::array<double, 14> kDurationBounds = {
    0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 1, 5, 30};
inline constexpr size_t kDurationSlots = kDurationBounds.size() + 1;

struct StoreHealth {
  bool reachable = false;
};

class RequestMetrics {
 public:
  RequestMetrics();
  ~RequestMetrics();
  RequestMetrics(const RequestMetrics&) = delete;
  RequestMetrics& operator=(const RequestMetrics&) = delete;

  // status 0: the request ended without a reply (the client went, or its body was too
  // long to read).
  void record(RouteName route, int status, std::chrono::nanoseconds duration, uint64_t bytes);

  // Every figure, with the counter writers' (see counter_writer_stats) and the store's
  // reachability as seen by the caller.
  std::string exposition(StoreHealth store) const;

 private:
  struct Shard;
  Shard& shard();

  std::unique_ptr<Shard[]> shards_;
};

}  // namespace pondrix::content
