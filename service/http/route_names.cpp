/*
 * Sorts a request path into one of a fixed set of routes and gives each route its label. route_of
 * tries exact paths, then archive names, then the app's folder, and the first match wins; both
 * functions read only constant tables, so threads may call them freely.
 */
#include "service/http/route_names.h"

#include <array>

#include "service/store/archive_files.h"

namespace pondrix::content {
namespace {

struct FixedPath {
  std::string_view path;
  RouteName route;
};

constexpr std::array<FixedPath, 7> kFixedPaths = {{
    {"get_block.php", RouteName::kGetBlock},
    {"get_count_like_downloads.php", RouteName::kGetCounters},
    {"update_likes.php", RouteName::kUpdateLikes},
    {"get_questions.php", RouteName::kGetQuestions},
    {"json/1.3/registerDevice", RouteName::kRegisterDevice},
    {"healthz", RouteName::kHealth},
    {"metrics", RouteName::kMetrics},
}};

// In the order of RouteName, whose value is the index: a route added in the middle there needs its
// label at the same place here.
constexpr std::array<std::string_view, kRouteCount> kLabels = {
    "get_block",     "get_counters",     "update_likes", "get_questions", "register_device",
    "index_archive", "question_archive", "app",          "healthz",       "metrics",
    "other",         "refused"};

}  // namespace

RouteName route_of(std::string_view path) {
  for (const FixedPath& fixed : kFixedPaths) {
    if (path == fixed.path) return fixed.route;
  }
  // Archives first: a package may be named "app".
  if (const std::optional<ArchiveName> archive = parse_archive_path(path)) {
    return archive->is_index ? RouteName::kIndexArchive : RouteName::kQuestionArchive;
  }
  // The slash keeps a path such as "apple" out of this route.
  if (path == "app" || path.starts_with("app/")) return RouteName::kApp;
  return RouteName::kOther;
}

std::string_view route_label(RouteName route) {
  return kLabels[static_cast<size_t>(route)];
}

}  // namespace pondrix::content
