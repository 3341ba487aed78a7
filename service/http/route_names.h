#pragma once
// The fixed set of names a request is known by in the metrics and the access log: one
// per endpoint, never the path as sent, so that no request can add a label value or
// put its own text into a log line.

#include <cstddef>
#include <string_view>

namespace pondrix::content {

enum class RouteName : unsigned char {
  kGetBlock,
  kGetCounters,
  kUpdateLikes,
  kGetQuestions,
  kRegisterDevice,
  kIndexArchive,
  kQuestionArchive,
  kApp,
  kHealth,
  kMetrics,
  kOther,    // any other path: answered 404
  kRefused,  // refused before its path was read: a malformed or oversized head
};

inline constexpr size_t kRouteCount = static_cast<size_t>(RouteName::kRefused) + 1;

// "get_block", "index_archive", …: plain lower-case words, a column of the route table
// (content_routes.h), which also tells which route a path is.
std::string_view route_label(RouteName route);

}  // namespace pondrix::content
