#include "service/http/content_routes.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <variant>

#include "service/http/app_files.h"
#include "service/http/catalogue_replies.h"
#include "service/http/device_registration.h"
#include "service/http/gzip_copies.h"
#include "service/http/published_names.h"
#include "service/http/reply_cache.h"
#include "service/package_name_rules.h"
#include "service/service_log.h"
#include "service/store/archive_files.h"
#include "service/store/local_archive_folder.h"

namespace pondrix::content {
namespace {

std::string_view query_value(const Request& request, const std::string& key) {
  const auto it = request.query.find(key);
  return it == request.query.end() ? std::string_view() : std::string_view(it->second);
}

// The id after which get_block.php lists packages: the last listed id the app holds,
// empty when it holds none. Text that is not a plain decimal number matches nothing.
struct AfterId {
  bool matches_nothing = false;
  std::optional<int64_t> id;
};

AfterId parse_after_id(std::string_view text) {
  if (text.empty()) return {};
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return {true, std::nullopt};
  return {false, value};
}

Reply registration_error(int status, const std::string& reason) {
  nlohmann::json body = {
      {"status_code", status}, {"status_message", reason}, {"response", nullptr}};
  return json_reply(status, body.dump());
}

Reply registration_refused(const std::string& reason) {
  return registration_error(400, reason);
}

Reply busy_reply() {
  return text_reply(503, "busy, try again\n");
}

Reply failure_reply() {
  return text_reply(500, "internal error\n");
}

Reply not_found() {
  return text_reply(404, "not found\n");
}

Reply method_not_allowed() {
  return text_reply(405, "method not allowed\n");
}

Reply count_failed(CountResult result) {
  return result == CountResult::kBusy ? busy_reply() : failure_reply();
}

Reply registration_accepted() {
  return json_reply(200, R"({"status_code":200,"status_message":"OK","response":null})");
}

bool takes(Methods methods, std::string_view method) {
  switch (methods) {
    case Methods::kGetOrHead:
      return method == "GET" || method == "HEAD";
    case Methods::kGet:
      return method == "GET";
    case Methods::kPost:
      return method == "POST";
  }
  return false;
}

}  // namespace

struct RouteContext {
  RouteContext(ContentStore& s, std::shared_ptr<ArchiveStore> archive_store,
               RegistrationLimitConfig limit, std::filesystem::path app_folder,
               std::string accel_location)
      : store(s),
        archives(std::move(archive_store)),
        app_root(std::move(app_folder)),
        accel_redirect(std::move(accel_location)),
        registration_limit(limit) {}

  ContentStore& store;
  std::shared_ptr<ArchiveStore> archives;
  std::filesystem::path app_root;
  std::string accel_redirect;
  ReplyCache cache;
  GzipCopies gzip_copies;
  PublishedNames published;
  RegistrationLimit registration_limit;
  RequestMetrics metrics;
};

namespace {

bool store_reachable(RouteContext& routes) {
  try {
    routes.store.version();
    return true;
  } catch (const std::exception& e) {
    log_line(LogLevel::error, std::string("health check: store unreachable: ") + e.what());
    return false;
  }
}

// A shared body goes out gzip-compressed to a request that accepts it, the copy made
// once per body; either way the reply tells caches that it depends on the encodings
// accepted.
Reply shared_json(RouteContext& routes, CachedReply kind, SharedBody body, const Request& request) {
  SharedBody gzip = request.accepts_gzip ? routes.gzip_copies.copy_of(kind, body) : nullptr;
  const bool compressed = gzip != nullptr;
  Reply reply = shared_json_reply(200, compressed ? std::move(gzip) : std::move(body));
  reply.content_encoding = compressed ? "gzip" : nullptr;
  reply.vary = "Accept-Encoding";
  return reply;
}

// Every read reply is built from the store once per store version and kept; the
// catalogue once for every id, each reply a page of it, its counts read again at
// most once a refresh. The version is the store's recent one: a store that is told of
// changes answers it without a round trip. Only the first page, which every new
// reader asks for, is shared; a page after an id is made for its request and goes out
// as it is.
Reply get_block(RouteContext& routes, const Request& request) {
  const AfterId after = parse_after_id(query_value(request, "id"));
  if (after.matches_nothing) return json_reply(200, kNoData);
  ContentStore& store = routes.store;
  const SharedCatalogue catalogue = routes.cache.catalogue(
      store.recent_version(),
      [&] { return CataloguePages(store.active_packages_after(std::nullopt)); },
      [&] { return store.counters(); });
  SharedBody page = catalogue->page_after(after.id);
  if (page != catalogue->first_page()) {
    Reply reply = shared_json_reply(200, std::move(page));
    reply.vary = "Accept-Encoding";
    return reply;
  }
  return shared_json(routes, CachedReply::kCatalogue, std::move(page), request);
}

Reply get_counters(RouteContext& routes, const Request& request) {
  ContentStore& store = routes.store;
  return shared_json(routes, CachedReply::kCounters,
                     routes.cache.body(CachedReply::kCounters, store.recent_version(),
                                       [&] { return counter_records_json(store.counters()); }),
                     request);
}

// A like needs a GET; it is answered once the store has written it.
void update_likes(RouteContext& routes, const Request& request, const ReplyDone& done) {
  const std::string name(query_value(request, "block_nm"));
  if (!is_valid_package_name(name)) return done(json_reply(200, kNoData));
  routes.store.count(Counter::kLikes, name, [done, name](CountResult result) {
    if (result == CountResult::kCounted) return done(json_reply(200, like_record_json(name)));
    done(result == CountResult::kNoSuchPackage ? json_reply(200, kNoData) : count_failed(result));
  });
}

Reply get_questions(RouteContext& routes, const Request& request) {
  ContentStore& store = routes.store;
  return shared_json(routes, CachedReply::kOpenQuestions,
                     routes.cache.body(CachedReply::kOpenQuestions, store.recent_version(),
                                       [&] {
                                         const std::vector<OpenQuestion> questions =
                                             store.open_questions();
                                         if (questions.empty()) return std::string(kNoData);
                                         return open_question_records_json(questions);
                                       }),
                     request);
}

Reply register_device(RouteContext& routes, const Request& request) {
  auto parsed = parse_registration(request.body);
  if (auto* refused = std::get_if<RegistrationRefused>(&parsed)) {
    return registration_refused(refused->reason);
  }
  if (!routes.registration_limit.admit(std::string(request.client))) {
    return registration_error(429, "too many registrations from this address, try again later");
  }
  if (!routes.store.save_registration(std::get<DeviceRegistration>(parsed))) {
    log_line("registration refused: the data folder's disk is nearly full");
    return registration_error(503, "no room for registrations, try again later");
  }
  return registration_accepted();
}

// HEAD is no install, and is answered here even when the front proxy sends the bytes
// of a GET.
Reply archive(RouteContext& routes, const Request& request) {
  const bool head = request.method == "HEAD";
  const std::optional<ArchiveName> name = parse_archive_path(request.path);
  if (!name) return not_found();
  std::optional<ArchiveFile> file = routes.archives->open(*name);
  if (!file) return not_found();
  ArchiveAnswer answer = answer_archive(std::move(*file), *name, request.archive_conditions,
                                        head ? std::string_view() : routes.accel_redirect);
  // Only a published package's archives go out: a folder without its catalogue row
  // is what an interrupted publication left, and it is removed at the next start.
  ContentStore& store = routes.store;
  if (!routes.published.contains(store.recent_version(), name->package,
                                 [&] { return store.package_names(); }))
    return not_found();
  // A fetch that begins the index archive is one install of the package. It is tallied
  // and the file goes out at once: the store writes the tally within a second, and keeps
  // it through a busy or failing store until it can.
  if (name->is_index && !head && answer.begins_download) store.tally_download(name->package);
  return std::move(answer.reply);
}

// The page is asked for again on every visit, so a new build is seen at once; the
// files it names carry a hash of their contents and are kept by the browser.
Reply app_file(const std::filesystem::path& app_root, std::string_view name, bool accepts_gzip) {
  std::optional<AppFile> opened = open_app_file(app_root, name, accepts_gzip);
  if (!opened) return not_found();
  Reply reply = file_reply(std::move(opened->fd), opened->size);
  reply.type = opened->type;
  reply.content_encoding = opened->gzip ? "gzip" : nullptr;
  reply.vary = "Accept-Encoding";
  reply.cache_control = opened->immutable ? "public, max-age=31536000, immutable" : "no-cache";
  return reply;
}

// Only the page and the names of the app's own types: the archives of a package named
// "app" are the archive routes'.
Reply app(RouteContext& routes, const Request& request) {
  if (routes.app_root.empty()) return not_found();
  // Relative to "app", so that it works below any base path.
  if (request.path == "app") return redirect_reply("app/");
  const std::string_view name = request.path.substr(4);
  if (!name.empty() && !app_content_type(name)) return not_found();
  return app_file(routes.app_root, name, request.accepts_gzip);
}

// Healthy while the store answers; a proxy or supervisor takes this process out of
// service while it does not.
Reply health(RouteContext& routes, const Request&) {
  return store_reachable(routes) ? text_reply(200, "ok\n") : text_reply(503, "store unreachable\n");
}

// The figures tell how busy the service is and what fails: an operator's, not the
// world's (see Request::from_operator).
Reply metrics_page(RouteContext& routes, const Request& request) {
  if (!request.from_operator) return text_reply(403, "forbidden\n");
  return text_reply(200, routes.metrics.exposition({store_reachable(routes)}));
}

Reply nothing_there(RouteContext&, const Request&) {
  return not_found();
}

template <Reply (*reply)(RouteContext&, const Request&)>
void at_once(RouteContext& routes, const Request& request, const ReplyDone& done) {
  done(reply(routes, request));
}

bool is_index_archive(std::string_view path) {
  const std::optional<ArchiveName> archive = parse_archive_path(path);
  return archive && archive->is_index;
}

bool is_question_archive(std::string_view path) {
  const std::optional<ArchiveName> archive = parse_archive_path(path);
  return archive && !archive->is_index;
}

bool is_app_path(std::string_view path) {
  return path == "app" || path.starts_with("app/");
}

bool any_path(std::string_view) {
  return true;
}

template <size_t N>
constexpr bool in_route_name_order(const std::array<Route, N>& routes) {
  for (size_t i = 0; i < N; ++i) {
    if (routes[i].name != static_cast<RouteName>(i)) return false;
  }
  return true;
}

}  // namespace

// The routes of many paths are tried in this order: the archives before the app, as a
// package may be named "app".
std::span<const Route> route_table() {
  static constexpr std::array<Route, kRouteCount> kRoutes = {{
      {RouteName::kGetBlock, "get_block", "get_block.php", nullptr, Methods::kGetOrHead,
       at_once<get_block>},
      {RouteName::kGetCounters, "get_counters", "get_count_like_downloads.php", nullptr,
       Methods::kGetOrHead, at_once<get_counters>},
      {RouteName::kUpdateLikes, "update_likes", "update_likes.php", nullptr, Methods::kGet,
       update_likes},
      {RouteName::kGetQuestions, "get_questions", "get_questions.php", nullptr, Methods::kGetOrHead,
       at_once<get_questions>},
      {RouteName::kRegisterDevice, "register_device", "json/1.3/registerDevice", nullptr,
       Methods::kPost, at_once<register_device>},
      {RouteName::kIndexArchive, "index_archive", "sea/sea_index.zip", is_index_archive,
       Methods::kGetOrHead, at_once<archive>},
      {RouteName::kQuestionArchive, "question_archive", "sea/sea_pdx1.zip", is_question_archive,
       Methods::kGetOrHead, at_once<archive>},
      {RouteName::kApp, "app", "app/", is_app_path, Methods::kGetOrHead, at_once<app>},
      {RouteName::kHealth, "healthz", "healthz", nullptr, Methods::kGetOrHead, at_once<health>},
      {RouteName::kMetrics, "metrics", "metrics", nullptr, Methods::kGetOrHead,
       at_once<metrics_page>},
      {RouteName::kOther, "other", "index.php", any_path, Methods::kGetOrHead,
       at_once<nothing_there>},
      {RouteName::kRefused, "refused", "", nullptr, Methods::kGetOrHead, nullptr},
  }};
  static_assert(in_route_name_order(kRoutes), "a route's row stands at its RouteName");
  static_assert(kRoutes[static_cast<size_t>(RouteName::kOther)].takes_path == any_path);
  return kRoutes;
}

RouteName route_of(std::string_view path) {
  const std::span<const Route> routes = route_table();
  const auto its_path = [path](const Route& route) {
    return route.answer != nullptr && route.takes_path == nullptr && route.path == path;
  };
  if (const auto single = std::ranges::find_if(routes, its_path); single != routes.end())
    return single->name;
  // "other", the last of them, takes every path.
  return std::ranges::find_if(routes,
                              [path](const Route& route) {
                                return route.takes_path != nullptr && route.takes_path(path);
                              })
      ->name;
}

std::string_view route_label(RouteName route) {
  return route_table()[static_cast<size_t>(route)].label;
}

ContentRoutes::ContentRoutes(ContentStore& store, std::shared_ptr<ArchiveStore> archives,
                             RegistrationLimitConfig registration_limit,
                             std::filesystem::path app_root, std::string accel_redirect)
    : context_(std::make_unique<RouteContext>(store, std::move(archives), registration_limit,
                                              std::move(app_root), std::move(accel_redirect))) {}

ContentRoutes::ContentRoutes(ContentStore& store, const std::filesystem::path& files_root,
                             RegistrationLimitConfig registration_limit,
                             std::filesystem::path app_root)
    : ContentRoutes(store, std::make_shared<LocalArchiveFolder>(files_root), registration_limit,
                    std::move(app_root)) {}

ContentRoutes::~ContentRoutes() = default;

void ContentRoutes::handle(const Request& request, const ReplyDone& done) {
  const Route& route = route_table()[static_cast<size_t>(route_of(request.path))];
  try {
    if (!takes(route.methods, request.method)) return done(method_not_allowed());
    route.answer(*context_, request, done);
  } catch (const StoreBusy& e) {
    log_line(std::string("store busy: ") + e.what());
    done(busy_reply());
  } catch (const std::exception& e) {
    log_line(LogLevel::error, std::string("request failed: ") + e.what());
    done(failure_reply());
  }
}

size_t ContentRoutes::cached_bytes() const {
  return context_->cache.bytes();
}

RequestMetrics& ContentRoutes::metrics() {
  return context_->metrics;
}

const RequestMetrics& ContentRoutes::metrics() const {
  return context_->metrics;
}

}  // namespace pondrix::content
