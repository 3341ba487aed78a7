#pragma once
// The service's endpoints, below the base path: what each request path answers. The
// HTTP layer hands every complete request here and sends back exactly the reply given
// to its callback, which is called once: at once, or, for a like, from the store's
// writer once the like is on disk.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "service/http/archive_reply.h"
#include "service/http/gzip_copies.h"
#include "service/http/published_names.h"
#include "service/http/registration_limit.h"
#include "service/http/reply.h"
#include "service/http/reply_cache.h"
#include "service/http/request_metrics.h"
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

  // Nothing of request is used after handle returns.
  void handle(const Request& request, const ReplyDone& done);

  // The bytes the kept replies hold now, for watching that they stay bounded.
  size_t cached_bytes() const { return cache_.bytes(); }

  // What the server records of every request, shown at metrics.
  RequestMetrics& metrics() { return metrics_; }

 private:
  void route(const Request& request, const ReplyDone& done);
  Reply get_block(const Request& request);
  Reply get_counters(const Request& request);
  void update_likes(const Request& request, const ReplyDone& done);
  Reply get_questions(const Request& request);
  Reply shared_json(CachedReply kind, SharedBody body, const Request& request);
  Reply register_device(const Request& request);
  // A GET that begins the download of an index archive adds one to its downloads.
  void archive(const Request& request, bool head, const ReplyDone& done);
  Reply app_file(std::string_view name, bool accepts_gzip);
  Reply health();
  Reply metrics_page(const Request& request);
  bool store_reachable();

  ContentStore& store_;
  std::shared_ptr<ArchiveStore> archives_;
  std::filesystem::path app_root_;
  std::string accel_redirect_;
  ReplyCache cache_;
  GzipCopies gzip_copies_;
  PublishedNames published_;
  RegistrationLimit registration_limit_;
  RequestMetrics metrics_;
};

}  // namespace pondrix::content
