#pragma once
// The service's endpoints, below the base path: what each request path answers. The
// HTTP layer hands every complete request here and sends back exactly the reply given
// to its callback, which is called once: at once, or, for a like, from the store's
// writer once the like is on disk.
//
// Every path is matched in one table, a row a route: its name in the metrics and the
// access log, the path it answers (or the shape of the paths it answers), the methods
// it takes and what answers it. The server names a request by route_of when its head
// is in, and handle answers it by the same row.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "service/http/archive_reply.h"
#include "service/http/registration_limit.h"
#include "service/http/reply.h"
#include "service/http/request_metrics.h"
#include "service/http/route_names.h"
#include "service/store/archive_store.h"
#include "service/store/content_store.h"

namespace pondrix::content {

struct Request {
  std::string_view method;
  std::string_view path;  // decoded, relative to the base path, without a leading '/'
  const std::map<std::string, std::string>& query;  // decoded; the first of a repeated key
  std::string_view body;
  std::string_view client;    // the client's key for per-client limits (see client_key)
  bool accepts_gzip = false;  // Accept-Encoding names gzip
  ArchiveConditions archive_conditions = {};
  // Made on this machine or by a trusted proxy for itself, not forwarded for anyone:
  // only such a request may read the metrics.
  bool from_operator = false;
};

using ReplyDone = std::function<void(Reply)>;

// What the answers share: the store, the archives, the kept replies, the figures.
struct RouteContext;

// The methods a route takes; any other is answered 405. HEAD is answered as GET
// without the body (the server leaves it out).
enum class Methods : unsigned char { kGetOrHead, kGet, kPost };

struct Route {
  RouteName name;
  std::string_view label;  // "get_block": its requests' name in the metrics and the log
  // The path it answers; for a route of many paths, one of them.
  std::string_view path;
  // For a route of many paths, whether a path is one of them; nullptr: `path` alone.
  bool (*takes_path)(std::string_view path) = nullptr;
  Methods methods = Methods::kGetOrHead;
  // Gives the reply to done, at once or later. nullptr for the refused, which are
  // answered before their path is read.
  void (*answer)(RouteContext&, const Request&, const ReplyDone&) = nullptr;
};

// Every route, in the order of RouteName.
std::span<const Route> route_table();

// The route of a path relative to the base path: the one whose path it is, else the
// first in the table whose paths it is one of.
RouteName route_of(std::string_view path);

class ContentRoutes {
 public:
  // `app_root`: the browser app's folder, served at app/ (nothing there when empty).
  // `accel_redirect`: the front proxy's internal location of the archives folder; when
  // set, a GET of an archive is answered with X-Accel-Redirect and the proxy sends
  // the bytes (HEAD is still answered here).
  ContentRoutes(ContentStore& store, std::shared_ptr<ArchiveStore> archives,
                RegistrationLimitConfig registration_limit = {},
                std::filesystem::path app_root = {}, std::string accel_redirect = {});
  // The archives of the local folder files_root (DATA/files).
  ContentRoutes(ContentStore& store, const std::filesystem::path& files_root,
                RegistrationLimitConfig registration_limit = {},
                std::filesystem::path app_root = {});
  ~ContentRoutes();
  ContentRoutes(const ContentRoutes&) = delete;
  ContentRoutes& operator=(const ContentRoutes&) = delete;

  // Nothing of request is used after handle returns.
  void handle(const Request& request, const ReplyDone& done);

  // The bytes the kept replies hold now, for watching that they stay bounded.
  size_t cached_bytes() const;

  // What the server records of every request, shown at metrics.
  RequestMetrics& metrics();
  const RequestMetrics& metrics() const;

 private:
  std::unique_ptr<RouteContext> context_;
};

}  // namespace pondrix::content
