#include "service/http/content_routes.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <variant>

#include "service/http/app_files.h"
#include "service/http/catalogue_replies.h"
#include "service/http/device_registration.h"
#include "service/package_name_rules.h"
#include "service/service_log.h"
#include "service/store/archive_files.h"
#include "service/store/local_archive_folder.h"

namespace pondrix::content {
namespace {

constexpr std::string_view kRegisterDevice = "json/1.3/registerDevice";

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

}  // namespace

ContentRoutes::ContentRoutes(ContentStore& store, std::shared_ptr<ArchiveStore> archives,
                             RegistrationLimitConfig registration_limit,
                             std::filesystem::path app_root, std::string accel_redirect)
    : store_(store),
      archives_(std::move(archives)),
      app_root_(std::move(app_root)),
      accel_redirect_(std::move(accel_redirect)),
      registration_limit_(registration_limit) {}

ContentRoutes::ContentRoutes(ContentStore& store, const std::filesystem::path& files_root,
                             RegistrationLimitConfig registration_limit,
                             std::filesystem::path app_root)
    : ContentRoutes(store, std::make_shared<LocalArchiveFolder>(files_root), registration_limit,
                    std::move(app_root)) {}

void ContentRoutes::handle(const Request& request, const ReplyDone& done) {
  try {
    route(request, done);
  } catch (const StoreBusy& e) {
    log_line(std::string("store busy: ") + e.what());
    done(busy_reply());
  } catch (const std::exception& e) {
    log_line(LogLevel::error, std::string("request failed: ") + e.what());
    done(failure_reply());
  }
}

void ContentRoutes::route(const Request& request, const ReplyDone& done) {
  const std::string_view path = request.path;
  if (path == kRegisterDevice) {
    done(request.method == "POST" ? register_device(request) : method_not_allowed());
    return;
  }
  // HEAD is answered as GET without the body (the server leaves it out) and never
  // counts: a like needs a GET, and an index archive's HEAD is no install.
  const bool head = request.method == "HEAD";
  if (request.method != "GET" && !head) return done(method_not_allowed());
  if (path == "healthz") return done(health());
  if (path == "metrics") return done(metrics_page(request));
  if (!app_root_.empty()) {
    // Relative to "app", so that it works below any base path.
    if (path == "app") return done(redirect_reply("app/"));
    // Only the page and the names of the app's own types: a package may be named
    // "app", and its archives stay where they are.
    const std::string_view name = path.substr(std::min<size_t>(4, path.size()));
    if (path.starts_with("app/") && (name.empty() || app_content_type(name)))
      return done(app_file(name, request.accepts_gzip));
  }
  if (path == "get_block.php") return done(get_block(request));
  if (path == "get_count_like_downloads.php") return done(get_counters(request));
  if (path == "update_likes.php") {
    return head ? done(method_not_allowed()) : update_likes(request, done);
  }
  if (path == "get_questions.php") return done(get_questions(request));
  archive(request, head, done);
}

// Healthy while the store answers; a proxy or supervisor takes this process out of
// service while it does not.
Reply ContentRoutes::health() {
  return store_reachable() ? text_reply(200, "ok\n") : text_reply(503, "store unreachable\n");
}

bool ContentRoutes::store_reachable() {
  try {
    store_.version();
    return true;
  } catch (const std::exception& e) {
    log_line(LogLevel::error, std::string("health check: store unreachable: ") + e.what());
    return false;
  }
}

// The figures tell how busy the service is and what fails: an operator's, not the
// world's (see Request::from_operator).
Reply ContentRoutes::metrics_page(const Request& request) {
  if (!request.from_operator) return text_reply(403, "forbidden\n");
  return text_reply(200, metrics_.exposition({store_reachable()}));
}

// Every read reply is built from the store once per store version and kept; the
// catalogue once for every id, each reply a page of it, its counts read again at
// most once a refresh. The version is the store's recent one: a store that is told of
// changes answers it without a round trip. Only the first page, which every new
// reader asks for, is shared; a page after an id is made for its request and goes out
// as it is.
Reply ContentRoutes::get_block(const Request& request) {
  const AfterId after = parse_after_id(query_value(request, "id"));
  if (after.matches_nothing) return json_reply(200, kNoData);
  const SharedCatalogue catalogue = cache_.catalogue(
      store_.recent_version(),
      [&] { return CataloguePages(store_.active_packages_after(std::nullopt)); },
      [&] { return store_.counters(); });
  SharedBody page = catalogue->page_after(after.id);
  if (page != catalogue->first_page()) {
    Reply reply = shared_json_reply(200, std::move(page));
    reply.vary = "Accept-Encoding";
    return reply;
  }
  return shared_json(CachedReply::kCatalogue, std::move(page), request);
}

Reply ContentRoutes::get_counters(const Request& request) {
  return shared_json(CachedReply::kCounters,
                     cache_.body(CachedReply::kCounters, store_.recent_version(),
                                 [&] { return counter_records_json(store_.counters()); }),
                     request);
}

// A shared body goes out gzip-compressed to a request that accepts it, the copy made
// once per body; either way the reply tells caches that it depends on the encodings
// accepted.
Reply ContentRoutes::shared_json(CachedReply kind, SharedBody body, const Request& request) {
  SharedBody gzip = request.accepts_gzip ? gzip_copies_.copy_of(kind, body) : nullptr;
  const bool compressed = gzip != nullptr;
  Reply reply = shared_json_reply(200, compressed ? std::move(gzip) : std::move(body));
  reply.content_encoding = compressed ? "gzip" : nullptr;
  reply.vary = "Accept-Encoding";
  return reply;
}

void ContentRoutes::update_likes(const Request& request, const ReplyDone& done) {
  const std::string name(query_value(request, "block_nm"));
  if (!is_valid_package_name(name)) return done(json_reply(200, kNoData));
  store_.count(Counter::kLikes, name, [done, name](CountResult result) {
    if (result == CountResult::kCounted) return done(json_reply(200, like_record_json(name)));
    done(result == CountResult::kNoSuchPackage ? json_reply(200, kNoData) : count_failed(result));
  });
}

Reply ContentRoutes::get_questions(const Request& request) {
  return shared_json(CachedReply::kOpenQuestions,
                     cache_.body(CachedReply::kOpenQuestions, store_.recent_version(),
                                 [&] {
                                   const std::vector<OpenQuestion> questions =
                                       store_.open_questions();
                                   if (questions.empty()) return std::string(kNoData);
                                   return open_question_records_json(questions);
                                 }),
                     request);
}

Reply ContentRoutes::register_device(const Request& request) {
  auto parsed = parse_registration(request.body);
  if (auto* refused = std::get_if<RegistrationRefused>(&parsed)) {
    return registration_refused(refused->reason);
  }
  if (!registration_limit_.admit(std::string(request.client))) {
    return registration_error(429, "too many registrations from this address, try again later");
  }
  if (!store_.save_registration(std::get<DeviceRegistration>(parsed))) {
    log_line("registration refused: the data folder's disk is nearly full");
    return registration_error(503, "no room for registrations, try again later");
  }
  return registration_accepted();
}

// The page is asked for again on every visit, so a new build is seen at once; the
// files it names carry a hash of their contents and are kept by the browser.
Reply ContentRoutes::app_file(std::string_view name, bool accepts_gzip) {
  std::optional<AppFile> opened = open_app_file(app_root_, name, accepts_gzip);
  if (!opened) return not_found();
  Reply reply = file_reply(std::move(opened->fd), opened->size);
  reply.type = opened->type;
  reply.content_encoding = opened->gzip ? "gzip" : nullptr;
  reply.vary = "Accept-Encoding";
  reply.cache_control = opened->immutable ? "public, max-age=31536000, immutable" : "no-cache";
  return reply;
}

void ContentRoutes::archive(const Request& request, bool head, const ReplyDone& done) {
  const std::optional<ArchiveName> name = parse_archive_path(request.path);
  if (!name) return done(not_found());
  std::optional<ArchiveFile> file = archives_->open(*name);
  if (!file) return done(not_found());
  ArchiveAnswer answer = answer_archive(std::move(*file), *name, request.archive_conditions,
                                        head ? std::string_view() : accel_redirect_);
  // Only a published package's archives go out: a folder without its catalogue row
  // is what an interrupted publication left, and it is removed at the next start.
  if (!published_.contains(store_.recent_version(), name->package,
                           [&] { return store_.package_names(); }))
    return done(not_found());
  // A fetch that begins the index archive is one install of the package. It is tallied
  // and the file goes out at once: the store writes the tally within a second, and keeps
  // it through a busy or failing store until it can.
  if (name->is_index && !head && answer.begins_download) store_.tally_download(name->package);
  done(std::move(answer.reply));
}

}  // namespace pondrix::content
