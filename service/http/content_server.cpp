#include "service/http/content_server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "service/http/client_address.h"
#include "service/http/connection_guard.h"
#include "service/http/content_routes.h"
#include "service/http/forwarded_request_limit.h"
#include "service/http/gzip_coding.h"
#include "service/http/request_head.h"
#include "service/http/route_names.h"
#include "service/http/unix_listener.h"
#include "service/service_log.h"

namespace pondrix::content {
namespace {

constexpr const char* kBodyTooLarge = "request body too large\n";
// How much of a chunked body past the bound is read and thrown away before the
// connection is closed instead of answered: a client that sends a little too much gets
// its 413, one that never stops sending costs at most this.
constexpr uint64_t kDiscardLimit = 1u << 20;

// A request from its request line to its reply: the target as sent, the body as it
// arrives, counted against the bound, and the reply, which may be given later on
// another thread while the connection waits suspended.
struct PendingRequest {
  std::string target;
  bool head_checked = false;
  std::string body;
  // A chunked body past the bound is read on and thrown away, so that its sender gets
  // a 413 once it ends; one that goes on past kDiscardLimit is cut off.
  bool body_too_large = false;
  uint64_t discarded = 0;
  bool dispatched = false;
  std::mutex mutex;  // guards reply and suspended
  std::optional<Reply> reply;
  bool suspended = false;
  // For the access log and the metrics once the request ends; a request refused before
  // its head was read keeps the route kRefused and no status.
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  std::string method;
  RouteName route = RouteName::kRefused;
  std::string peer;        // canonical address of the connection's other end
  std::string client;      // canonical address, from a trusted proxy's X-Forwarded-For
  std::string client_key;  // the same as the per-client limits count it
  bool from_operator = false;
  bool holds_forwarded_place = false;
  int status = 0;
  uint64_t bytes = 0;
};

// Every X-Forwarded-For field of the request, in order, joined with ",": a proxy may
// append a field of its own rather than extend the one it was sent.
MHD_Result collect_forwarded_for(void* cls, MHD_ValueKind, const char* key, size_t,
                                 const char* value, size_t value_size) {
  auto* joined = static_cast<std::string*>(cls);
  if (key == nullptr || value == nullptr || ::strcasecmp(key, "X-Forwarded-For") != 0) {
    return MHD_YES;
  }
  if (!joined->empty()) joined->push_back(',');
  joined->append(value, value_size);
  return MHD_YES;
}

std::string forwarded_for(MHD_Connection* connection) {
  std::string joined;
  MHD_get_connection_values_n(connection, MHD_HEADER_KIND, collect_forwarded_for, &joined);
  return joined;
}

uint64_t body_bytes(const Reply& reply) {
  if (reply.file.is_open()) return reply.file_size;
  return reply.shared_body ? reply.shared_body->size() : reply.body.size();
}

struct BindAddress {
  sockaddr_storage storage{};
  bool is_ipv6 = false;
};

BindAddress parse_bind_address(const std::string& host, uint16_t port) {
  BindAddress address;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&address.storage);
  if (::inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(port);
    return address;
  }
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&address.storage);
  if (::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(port);
    address.is_ipv6 = true;
    return address;
  }
  throw std::runtime_error("bind address is not a numeric IPv4 or IPv6 address");
}

bool is_base_path_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '~' || c == '-' || c == '/';
}

void log_from_library(void*, const char* format, va_list arguments) {
  char buffer[512];
  std::vsnprintf(buffer, sizeof buffer, format, arguments);
  std::string line = std::string("http: ") + buffer;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  log_line(line);
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decodes the path and query in place, as the library would, except that
// "%00" stays as it is: a NUL would cut the decoded text short, so that
// "x_index.zip%00.png" would be taken for "x_index.zip".
size_t unescape_keeping_nul(void*, MHD_Connection*, char* text) {
  char* out = text;
  for (const char* in = text; *in != '\0'; ++in) {
    const int high = in[0] == '%' ? hex_value(in[1]) : -1;
    const int low = high >= 0 ? hex_value(in[2]) : -1;
    if (low >= 0 && (high != 0 || low != 0)) {
      *out++ = static_cast<char>(high * 16 + low);
      in += 2;
    } else {
      *out++ = *in;
    }
  }
  *out = '\0';
  return static_cast<size_t>(out - text);
}

MHD_Result collect_query(void* cls, MHD_ValueKind, const char* key, const char* value) {
  auto* query = static_cast<std::map<std::string, std::string>*>(cls);
  if (key != nullptr) query->emplace(key, value != nullptr ? value : "");
  return MHD_YES;
}

void free_body(void* body) {
  delete static_cast<std::string*>(body);
}

void release_shared_body(void* holder) {
  delete static_cast<std::shared_ptr<const std::string>*>(holder);
}

MHD_Response* make_response(Reply& reply) {
  if (reply.file.is_open()) {
    MHD_Response* response = MHD_create_response_from_fd_at_offset64(
        reply.file_size, reply.file.get(), reply.file_offset);
    // On success the response owns the descriptor and closes it when it is done.
    if (response != nullptr) reply.file.release();
    return response;
  }
  if (reply.shared_body) {
    // A kept body goes out as it is; the response holds a reference until it is sent.
    auto* holder = new std::shared_ptr<const std::string>(std::move(reply.shared_body));
    MHD_Response* response = MHD_create_response_from_buffer_with_free_callback_cls(
        (*holder)->size(), const_cast<char*>((*holder)->data()), &release_shared_body, holder);
    if (response == nullptr) delete holder;
    return response;
  }
  // The response takes the body over rather than copying it: catalogue replies carry
  // every package picture.
  auto* body = new std::string(std::move(reply.body));
  MHD_Response* response = MHD_create_response_from_buffer_with_free_callback_cls(
      body->size(), body->data(), &free_body, body);
  if (response == nullptr) delete body;
  return response;
}

// Every header value here is one of the service's own constants or values, never
// request text.
MHD_Result send_reply(MHD_Connection* connection, Reply reply) {
  MHD_Response* response = make_response(reply);
  if (response == nullptr) return MHD_NO;
  MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, content_type_value(reply.type));
  MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
  if (reply.status == 405)
    MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW, "GET, HEAD, POST");
  const std::pair<const char*, const char*> extra[] = {
      {MHD_HTTP_HEADER_CONTENT_ENCODING, reply.content_encoding},
      {MHD_HTTP_HEADER_CACHE_CONTROL, reply.cache_control},
      {MHD_HTTP_HEADER_VARY, reply.vary},
      {MHD_HTTP_HEADER_LOCATION, reply.location}};
  for (const auto& [name, value] : extra)
    if (value != nullptr) MHD_add_response_header(response, name, value);
  for (const auto& [name, value] : reply.headers)
    MHD_add_response_header(response, name, value.c_str());
  const MHD_Result queued =
      MHD_queue_response(connection, static_cast<unsigned>(reply.status), response);
  MHD_destroy_response(response);
  return queued;
}

// The status and size the access log and the metrics are told of; HEAD sends no body.
MHD_Result reply_to(MHD_Connection* connection, PendingRequest& pending, Reply reply) {
  pending.status = reply.status;
  pending.bytes = pending.method == "HEAD" ? 0 : body_bytes(reply);
  return send_reply(connection, std::move(reply));
}

// A refused request is answered and its connection closed: whatever follows its head
// on the connection is never read as a request.
MHD_Result refuse(MHD_Connection* connection, PendingRequest& pending, int status,
                  const char* text) {
  pending.status = status;
  pending.bytes = std::strlen(text);
  MHD_Response* response = MHD_create_response_from_buffer(
      std::strlen(text), const_cast<char*>(text), MHD_RESPMEM_PERSISTENT);
  if (response == nullptr) return MHD_NO;
  MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/plain; charset=utf-8");
  MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
  MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
  const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(status), response);
  MHD_destroy_response(response);
  return queued;
}

// The header fields as the library parsed them, with the bytes each took on the wire.
// The library reads a line up to its line end but the field's parts as C strings, so a
// NUL inside a line cuts the field short without a trace but this count: the head's
// own size then exceeds what its parts account for.
struct ParsedFields {
  std::vector<HeaderField> fields;
  size_t wire_bytes = 0;
  bool out_of_line = false;  // a value not on its own line: a folded field
};

MHD_Result collect_field(void* cls, MHD_ValueKind, const char* key, size_t key_size,
                         const char* value, size_t value_size) {
  auto* parsed = static_cast<ParsedFields*>(cls);
  if (key == nullptr) return MHD_YES;
  const char* text = value != nullptr ? value : "";
  parsed->fields.push_back({std::string_view(key, key_size), std::string_view(text, value_size)});
  // The value follows its name, the colon and the white space the library skipped.
  const auto name_end = reinterpret_cast<uintptr_t>(key) + key_size + 1;
  const auto value_start = reinterpret_cast<uintptr_t>(text);
  if (value_start < name_end || value_start - name_end > 256) {
    parsed->out_of_line = true;
    return MHD_YES;
  }
  parsed->wire_bytes += key_size + 1 + (value_start - name_end) + value_size + 2;
  return MHD_YES;
}

HeadVerdict check_head(MHD_Connection* connection, const char* method, const char* version,
                       const std::string& target) {
  ParsedFields parsed;
  MHD_get_connection_values_n(connection, MHD_HEADER_KIND, collect_field, &parsed);
  RequestHead head{method, target, version, parsed.fields};
  const MHD_ConnectionInfo* size =
      MHD_get_connection_info(connection, MHD_CONNECTION_INFO_REQUEST_HEADER_SIZE);
  // Request line, fields, the empty line; every line ends in CRLF.
  const size_t accounted =
      head.method.size() + 1 + target.size() + 1 + head.version.size() + 2 + parsed.wire_bytes + 2;
  head.hidden_bytes = parsed.out_of_line || (size != nullptr && size->header_size != accounted);
  return check_request_head(head);
}

}  // namespace

std::string normalise_base_path(const std::string& base_path) {
  std::string path = base_path;
  for (char c : path) {
    if (!is_base_path_char(c)) return {};
  }
  if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
  if (path.back() != '/') path.push_back('/');
  if (path.find("//") != std::string::npos || path.find("/./") != std::string::npos ||
      path.find("/../") != std::string::npos) {
    return {};
  }
  return path;
}

struct ContentServer::Impl {
  ServerConfig config;
  ContentRoutes& routes;
  std::unique_ptr<UnixListener> unix_listener;  // outlives the daemon, which closes its socket
  MHD_Daemon* daemon = nullptr;
  uint16_t bound_port = 0;
  std::atomic<int> suspended{0};
  std::unique_ptr<ConnectionGuard> guard;
  ForwardedRequestLimit forwarded_limit;
  // The access lines are held a moment and written together; never longer than this.
  LogFlusher log_flusher{std::chrono::milliseconds(100)};

  Impl(ServerConfig c, ContentRoutes& r)
      : config(std::move(c)), routes(r), forwarded_limit(config.max_connections_per_ip) {}

  MHD_Result answer(MHD_Connection* connection, const char* url, const char* method,
                    const char* version, const char* upload_data, size_t* upload_size,
                    void** context);
  MHD_Result first_call(MHD_Connection* connection, const char* url, const char* method,
                        const char* version, PendingRequest& pending);
  MHD_Result take_body_part(PendingRequest& pending, const char* data, size_t* size);
  void identify_client(MHD_Connection* connection, PendingRequest& pending);
  void request_ended(MHD_Connection* connection, PendingRequest& pending);
  MHD_Result finish(MHD_Connection* connection, const char* url, const char* method,
                    PendingRequest& pending);
  MHD_Result dispatch(MHD_Connection* connection, const Request& request, PendingRequest& pending);
  void wait_for_suspended();
  void start();

  static MHD_Result on_request(void* cls, MHD_Connection* connection, const char* url,
                               const char* method, const char* version, const char* upload_data,
                               size_t* upload_size, void** context) {
    return static_cast<Impl*>(cls)->answer(connection, url, method, version, upload_data,
                                           upload_size, context);
  }

  // Called once the request line is in, before the library reads the query into its
  // memory pool. A query of many arguments would overflow the pool, and the library
  // then neither answers nor closes; so such a query is emptied here, in the library's
  // own buffer, and the request is refused with 414 once its head is in.
  static void* on_request_line(void*, const char* uri, MHD_Connection*) {
    auto* pending = new PendingRequest;
    pending->target = uri;
    const size_t question = pending->target.find('?');
    if (count_query_arguments(pending->target) > kMaxQueryArguments) {
      const_cast<char*>(uri)[question + 1] = '\0';
    }
    return pending;
  }

  static void on_completed(void* cls, MHD_Connection* connection, void** context,
                           MHD_RequestTerminationCode) {
    auto* impl = static_cast<Impl*>(cls);
    impl->guard->finished(connection);
    auto* pending = static_cast<PendingRequest*>(*context);
    if (pending != nullptr) impl->request_ended(connection, *pending);
    delete pending;
    *context = nullptr;
  }

  // A trusted proxy's connections carry many clients: they are not held to the
  // per-address cap, its clients are (see ForwardedRequestLimit).
  static MHD_Result on_accept(void* cls, const sockaddr* address, socklen_t) {
    auto* impl = static_cast<Impl*>(cls);
    const bool capped = !impl->config.trusted_proxies.contains(canonical_address(address));
    return impl->guard->admit(client_key(address), capped) ? MHD_YES : MHD_NO;
  }

  static void on_connection(void* cls, MHD_Connection* connection, void**,
                            MHD_ConnectionNotificationCode code) {
    ConnectionGuard& guard = *static_cast<Impl*>(cls)->guard;
    if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
      guard.closed(connection);
      return;
    }
    const MHD_ConnectionInfo* socket =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    const MHD_ConnectionInfo* address =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (socket == nullptr || address == nullptr) return;
    guard.started(connection, socket->connect_fd, client_key(address->client_addr));
  }
};

MHD_Result ContentServer::Impl::answer(MHD_Connection* connection, const char* url,
                                       const char* method, const char* version,
                                       const char* upload_data, size_t* upload_size,
                                       void** context) {
  auto* pending = static_cast<PendingRequest*>(*context);
  if (pending == nullptr) {  // the request line callback always gives one; for safety
    pending = new PendingRequest;
    pending->target = url;
    *context = pending;
  }
  if (!pending->head_checked) return first_call(connection, url, method, version, *pending);
  if (*upload_size > 0) return take_body_part(*pending, upload_data, upload_size);
  if (pending->body_too_large) return refuse(connection, *pending, 413, kBodyTooLarge);
  return finish(connection, url, method, *pending);
}

// Only a body without a declared length (chunked) can outgrow the bound here: a
// declared one is refused on its head.
MHD_Result ContentServer::Impl::take_body_part(PendingRequest& pending, const char* data,
                                               size_t* size) {
  if (!pending.body_too_large && pending.body.size() + *size > config.max_body_bytes) {
    pending.body_too_large = true;
    pending.discarded = pending.body.size();
    std::string().swap(pending.body);
  }
  if (pending.body_too_large) {
    pending.discarded += *size;
    if (pending.discarded > kDiscardLimit) return MHD_NO;  // closes the connection
  } else {
    pending.body.append(data, *size);
  }
  *size = 0;
  return MHD_YES;
}

// The head is all in and nothing of the body is read yet: the head is checked, and a
// request that declares too large a body is answered before the body is read.
MHD_Result ContentServer::Impl::first_call(MHD_Connection* connection, const char* url,
                                           const char* method, const char* version,
                                           PendingRequest& pending) {
  pending.head_checked = true;
  pending.started = std::chrono::steady_clock::now();
  pending.method = method;
  identify_client(connection, pending);
  const HeadVerdict verdict = check_head(connection, method, version, pending.target);
  if (verdict.status != 0) {
    log_line(LogLevel::info,
             "http: refused with " + std::to_string(verdict.status) + ": " + verdict.reason);
    return refuse(connection, pending, verdict.status,
                  verdict.status == 414 ? "too many query arguments\n" : "bad request\n");
  }
  const std::string_view path(url);
  pending.route = path.starts_with(config.base_path)
                      ? route_of(path.substr(config.base_path.size()))
                      : RouteName::kOther;
  if (verdict.framing == BodyFraming::length && verdict.length > config.max_body_bytes) {
    return refuse(connection, pending, 413, kBodyTooLarge);
  }
  const bool forwarded = !config.trusted_proxies.empty() &&
                         config.trusted_proxies.contains(pending.peer) &&
                         pending.client != pending.peer;
  if (forwarded) {
    if (!forwarded_limit.enter(pending.client_key)) {
      return refuse(connection, pending, 429, "too many requests from this address\n");
    }
    pending.holds_forwarded_place = true;
  }
  return MHD_YES;
}

// The client is the peer itself unless the peer is a trusted proxy that names it. The
// metrics are an operator's: only asked for on this machine or by a trusted proxy
// itself, never on behalf of anyone (no X-Forwarded-For).
void ContentServer::Impl::identify_client(MHD_Connection* connection, PendingRequest& pending) {
  const MHD_ConnectionInfo* info =
      MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  pending.peer = canonical_address(info ? info->client_addr : nullptr);
  const std::string forwarded = forwarded_for(connection);
  pending.client = forwarded_client(pending.peer, forwarded, config.trusted_proxies);
  pending.client_key = client_key_of(pending.client);
  pending.from_operator = forwarded.empty() && (is_local_peer(pending.peer) ||
                                                config.trusted_proxies.contains(pending.peer));
}

void ContentServer::Impl::request_ended(MHD_Connection* connection, PendingRequest& pending) {
  if (pending.holds_forwarded_place) forwarded_limit.leave(pending.client_key);
  // A request that ended before its head was in: the peer is all that is known.
  if (!pending.head_checked) {
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    pending.client_key = client_key(info ? info->client_addr : nullptr);
  }
  // The line first: a request the figures show is in the log.
  const auto duration = std::chrono::steady_clock::now() - pending.started;
  log_access(
      {pending.client_key, pending.method, pending.route, pending.status, pending.bytes, duration},
      config.access_log);
  routes.metrics().record(pending.route, pending.status, duration, pending.bytes);
}

MHD_Result ContentServer::Impl::finish(MHD_Connection* connection, const char* url,
                                       const char* method, PendingRequest& pending) {
  if (pending.dispatched) {  // resumed: the reply has been given
    std::lock_guard lock(pending.mutex);
    return reply_to(connection, pending, std::move(*pending.reply));
  }
  pending.dispatched = true;
  guard->request_received(connection);
  const std::string_view path(url);
  if (!path.starts_with(config.base_path)) {
    return reply_to(connection, pending, text_reply(404, "not found\n"));
  }
  std::map<std::string, std::string> query;
  MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, collect_query, &query);
  const auto header = [connection](const char* name) {
    const char* value = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
    return std::string_view(value != nullptr ? value : "");
  };
  const Request request{
      method,
      path.substr(config.base_path.size()),
      query,
      pending.body,
      pending.client_key,
      accepts_gzip(header(MHD_HTTP_HEADER_ACCEPT_ENCODING)),
      {header(MHD_HTTP_HEADER_RANGE), header(MHD_HTTP_HEADER_IF_RANGE),
       header(MHD_HTTP_HEADER_IF_NONE_MATCH), header(MHD_HTTP_HEADER_IF_MODIFIED_SINCE)},
      pending.from_operator};
  return dispatch(connection, request, pending);
}

MHD_Result ContentServer::Impl::dispatch(MHD_Connection* connection, const Request& request,
                                         PendingRequest& pending) {
  routes.handle(request, [this, connection, &pending](Reply reply) {
    bool resume = false;
    {
      std::lock_guard lock(pending.mutex);
      pending.reply = std::move(reply);
      std::swap(resume, pending.suspended);
    }
    // Once resumed, the connection may finish and its request state go at any time,
    // so nothing of it is touched after this.
    if (resume) {
      MHD_resume_connection(connection);
      --suspended;
    }
  });
  std::lock_guard lock(pending.mutex);
  if (pending.reply) return reply_to(connection, pending, std::move(*pending.reply));
  // The reply comes later; the thread serves other connections meanwhile.
  ++suspended;
  pending.suspended = true;
  MHD_suspend_connection(connection);
  return MHD_YES;
}

void ContentServer::Impl::wait_for_suspended() {
  for (int i = 0; i < 1000 && suspended.load() > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void ContentServer::Impl::start() {
  config.base_path = normalise_base_path(config.base_path);
  if (config.base_path.empty()) throw std::runtime_error("base path holds unusable characters");
  if (config.threads == 0) throw std::runtime_error("the server needs at least one thread");
  BindAddress address;
  MHD_socket listen_fd = MHD_INVALID_SOCKET;  // the library opens its own
  if (config.listen_socket.empty()) {
    address = parse_bind_address(config.bind_address, config.port);
  } else {
    unix_listener = std::make_unique<UnixListener>(config.listen_socket,
                                                   static_cast<mode_t>(config.listen_socket_mode));
  }
  guard = std::make_unique<ConnectionGuard>(
      GuardLimits{config.max_connections, std::chrono::seconds(config.request_timeout_s),
                  config.max_connections_per_ip});
  // The guard keeps the number of connections, and those of one address: the library's
  // own per-address limit cannot spare a trusted proxy. The library's limit lies above it,
  // with room for the connections the guard has shut down and the library has not yet
  // closed. Reaching it would stop the library accepting at all.
  const unsigned library_limit = config.max_connections + 64;
  // poll(), not epoll. The library's epoll loop (0.9.75) asks for at most 128 events at
  // a time, and when a call fills all 128 it calls epoll_wait again for the rest with
  // the timeout it worked out before the first call: with no connection ready then,
  // the connection timeout. The 128 connections it has just marked ready then wait
  // until some other socket stirs. Behind nginx every connection is waiting for its
  // reply, so nothing stirs: under a stream of likes a process's thread slept in
  // epoll_wait with requests unread in its sockets' buffers until the clients gave
  // up. With the second call made without waiting (a patched build of the library)
  // it never stalled. poll() has no such second call; it serves the same catalogue
  // and, at four processes behind nginx, likes within a tenth of epoll's rate.
  unsigned flags =
      MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_POLL | MHD_USE_ERROR_LOG | MHD_ALLOW_SUSPEND_RESUME;
  if (address.is_ipv6) flags |= MHD_USE_IPv6;
  const sockaddr* bind_to = reinterpret_cast<sockaddr*>(&address.storage);
  if (unix_listener) {
    listen_fd = unix_listener->release();
    bind_to = nullptr;
  }
  // clang-format off
  // One option and its value a line; the logger comes first so that it sees
  // everything the library reports about the others.
  daemon = MHD_start_daemon(
      flags, config.port, &Impl::on_accept, this, &Impl::on_request, this,
      MHD_OPTION_EXTERNAL_LOGGER, &log_from_library, nullptr,
      MHD_OPTION_UNESCAPE_CALLBACK, &unescape_keeping_nul, nullptr,
      MHD_OPTION_URI_LOG_CALLBACK, &Impl::on_request_line, nullptr,
      MHD_OPTION_NOTIFY_CONNECTION, &Impl::on_connection, this,
      MHD_OPTION_SOCK_ADDR, bind_to,
      MHD_OPTION_LISTEN_SOCKET, listen_fd,
      MHD_OPTION_THREAD_POOL_SIZE, config.threads,
      MHD_OPTION_CONNECTION_LIMIT, library_limit,
      MHD_OPTION_CONNECTION_TIMEOUT, config.connection_timeout_s,
      MHD_OPTION_CONNECTION_MEMORY_LIMIT, config.header_memory_bytes,
      MHD_OPTION_STRICT_FOR_CLIENT, 1,
      MHD_OPTION_LISTENING_ADDRESS_REUSE, 1u,
      MHD_OPTION_NOTIFY_COMPLETED, &Impl::on_completed, this,
      MHD_OPTION_END);
  // clang-format on
  if (daemon == nullptr) {
    throw std::runtime_error("cannot listen on " +
                             (unix_listener
                                  ? unix_listener->path()
                                  : config.bind_address + " port " + std::to_string(config.port)));
  }
  if (unix_listener) return;
  const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_BIND_PORT);
  bound_port = info != nullptr ? info->port : config.port;
}

ContentServer::ContentServer(ServerConfig config, ContentRoutes& routes)
    : impl_(std::make_unique<Impl>(std::move(config), routes)) {
  impl_->start();
}

ContentServer::~ContentServer() {
  if (impl_->daemon == nullptr) return;
  // Replies still being written are let through before the daemon goes.
  impl_->wait_for_suspended();
  MHD_stop_daemon(impl_->daemon);
}

uint16_t ContentServer::port() const {
  return impl_->bound_port;
}

std::string ContentServer::url() const {
  if (impl_->unix_listener) return "http://localhost" + impl_->config.base_path;
  const std::string& host = impl_->config.bind_address;
  const bool ipv6 = host.find(':') != std::string::npos;
  return "http://" + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port()) +
         impl_->config.base_path;
}

}  // namespace pondrix::content
