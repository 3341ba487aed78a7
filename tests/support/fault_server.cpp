/*
 * Serves scripted HTTP replies through libmicrohttpd (MHD). MHD calls begin_exchange when a
 * request line arrives, on_request repeatedly while headers and body come in, and end_exchange
 * when the request is over; con_cls carries the Exchange between them. Once the body is complete,
 * answer records the request, picks a route, waits out the delay and queues a response, whose body
 * read_stream supplies unless the ending is complete. Connection threads share the routes and the
 * received list under one mutex, and the stopping flag breaks off their waits.
 */
#include "tests/support/fault_server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <variant>

namespace px::test {

namespace {

// The sizes are compared first, so std::equal cannot read past b. The casts matter because
// std::tolower is undefined for negative char values.
bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

constexpr std::chrono::milliseconds kTrickleStep{100};  // one byte per step: ~10 bytes/s

// Per request, from the moment MHD sees its first line until it completes.
struct Exchange {
  ReceivedRequest request;
  // Tells the first on_request call, which brings only the headers, from the later ones.
  bool headers_read = false;
};

// State of a streamed reply body; lives as long as MHD's response.
struct Stream {
  std::string body;
  uint64_t send_limit = 0;  // bytes to send before ending (cut_off)
  bool endless = false;
  size_t pace = 0;  // paced: bytes a step
  // Points at the flag in Impl, which therefore has to outlive every response.
  const std::atomic<bool>* stopping = nullptr;
};

}  // namespace

// Without a "?" find gives npos and substr returns the whole target.
std::string ReceivedRequest::path() const {
  return target.substr(0, target.find('?'));
}

// The first match wins when a header is repeated. An empty value looks the same as an absent
// header here; has_header tells them apart.
std::string ReceivedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (same_name(key, name)) return value;
  return {};
}

bool ReceivedRequest::has_header(std::string_view name) const {
  return std::any_of(headers.begin(), headers.end(),
                     [&](const auto& h) { return same_name(h.first, name); });
}

struct FaultServer::Impl {
  using Route = std::variant<FaultReply, Handler>;

  MHD_Daemon* daemon = nullptr;
  uint16_t port = 0;
  std::atomic<bool> stopping{false};
  mutable std::mutex mutex;
  std::map<std::string, Route> routes;
  std::vector<ReceivedRequest> received;

  // Tries the full target, then the path alone: "/x.php?id=3" before "/x.php". The route is copied
  // under the lock and the handler called after its release, so a slow handler blocks no other
  // request and may itself call on() or requests().
  FaultReply reply_for(const ReceivedRequest& request) {
    Route route = FaultReply(404, "not found");
    {
      std::lock_guard lock(mutex);
      auto it = routes.find(request.target);
      if (it == routes.end()) it = routes.find(request.path());
      if (it != routes.end()) route = it->second;
    }
    if (auto* handler = std::get_if<Handler>(&route)) return (*handler)(request);
    return std::get<FaultReply>(route);
  }

  // Sleeps in short steps so that stopping the server never waits on a long delay.
  void sleep_unless_stopping(std::chrono::milliseconds total) const {
    const auto until = std::chrono::steady_clock::now() + total;
    while (!stopping && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::min(std::chrono::milliseconds(10), total));
  }

  // One step of a slow line; false when the server stops meanwhile.
  static bool wait_a_step(const Stream& s) {
    const auto until = std::chrono::steady_clock::now() + kTrickleStep;
    while (!s.stopping->load() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !s.stopping->load();
  }

  // MHD calls this repeatedly, with pos as the number of body bytes delivered so far. It returns
  // how many bytes were put in buf, or a code that ends the body.
  static ssize_t read_stream(void* cls, uint64_t pos, char* buf, size_t max) {
    auto* s = static_cast<Stream*>(cls);
    if (s->stopping->load()) return MHD_CONTENT_READER_END_WITH_ERROR;
    if (s->endless) {
      if (!wait_a_step(*s)) return MHD_CONTENT_READER_END_WITH_ERROR;
      // The body repeats from its start: with "abc", position 4 sends "b".
      buf[0] = s->body.empty() ? 'x' : s->body[pos % s->body.size()];
      return 1;
    }
    // A paced body ends normally here. A cut-off one ends with an error, which makes MHD close the
    // connection: a 10-byte body stops after 5 although 10 were announced.
    if (pos >= s->send_limit)
      return s->pace > 0 ? MHD_CONTENT_READER_END_OF_STREAM : MHD_CONTENT_READER_END_WITH_ERROR;
    if (s->pace > 0) {
      // The first bytes come at once, as a slow line's do; the rest a step apart.
      if (pos > 0 && !wait_a_step(*s)) return MHD_CONTENT_READER_END_WITH_ERROR;
      max = std::min(max, s->pace);
    }
    // The last step may be shorter: 10 bytes at a pace of 4 go out as 4, 4 and 2.
    const size_t n = std::min<uint64_t>(max, s->send_limit - pos);
    std::memcpy(buf, s->body.data() + pos, n);
    return static_cast<ssize_t>(n);
  }

  static void free_stream(void* cls) { delete static_cast<Stream*>(cls); }

  // The reply is a local of answer and is gone before MHD has finished sending, so both branches
  // copy the body: MHD into its own buffer, or the Stream into its string.
  MHD_Response* make_response(const FaultReply& reply) {
    if (reply.ending == FaultEnding::complete)
      return MHD_create_response_from_buffer(
          reply.body.size(), const_cast<char*>(reply.body.data()), MHD_RESPMEM_MUST_COPY);
    const bool paced = reply.ending == FaultEnding::paced;
    // MHD owns the Stream from the response's creation on and releases it through free_stream.
    // Half is rounded down, so a cut-off body of 5 bytes sends 2.
    auto* s =
        new Stream{reply.body, paced ? reply.body.size() : reply.body.size() / 2,
                   reply.ending == FaultEnding::never, paced ? reply.pace_bytes : 0, &stopping};
    // With an unknown size MHD sends no Content-Length.
    const bool length_known = !s->endless && (!paced || reply.length_declared);
    const uint64_t size = length_known ? reply.body.size() : MHD_SIZE_UNKNOWN;
    // read_stream gets at most a block's room per call, so a block smaller than the pace would
    // shorten the steps.
    const size_t block = std::max<size_t>(4096, s->pace);
    return MHD_create_response_from_callback(size, block, &read_stream, s, &free_stream);
  }

  // The request is recorded before the delay, so a test can see it arrive while the reply is still
  // held back.
  MHD_Result answer(MHD_Connection* connection, Exchange& exchange) {
    {
      std::lock_guard lock(mutex);
      received.push_back(exchange.request);
    }
    const FaultReply reply = reply_for(exchange.request);
    sleep_unless_stopping(reply.delay);
    // Returning MHD_NO makes MHD close the connection without a reply.
    if (stopping) return MHD_NO;
    MHD_Response* response = make_response(reply);
    if (response == nullptr) return MHD_NO;
    for (const auto& [name, value] : reply.headers)
      MHD_add_response_header(response, name.c_str(), value.c_str());
    const MHD_Result queued =
        MHD_queue_response(connection, static_cast<unsigned>(reply.status), response);
    // Drops only this function's reference; a queued response keeps its own until it has been
    // sent.
    MHD_destroy_response(response);
    return queued;
  }

  static MHD_Result collect_header(void* cls, MHD_ValueKind, const char* key, const char* value) {
    static_cast<ReceivedRequest*>(cls)->headers.emplace_back(key, value ? value : "");
    return MHD_YES;
  }

  // MHD hands this callback the raw target, query included and not yet unescaped, which
  // on_request's url no longer has. The returned pointer becomes the request's con_cls.
  static void* begin_exchange(void*, const char* uri, MHD_Connection*) {
    auto* exchange = new Exchange;
    exchange->request.target = uri;
    return exchange;
  }

  // Also runs for requests that were broken off, so an Exchange is freed even if no answer was
  // queued.
  static void end_exchange(void*, MHD_Connection*, void** con_cls, MHD_RequestTerminationCode) {
    delete static_cast<Exchange*>(*con_cls);
    *con_cls = nullptr;
  }

  // A POST with a small body takes three kinds of call: one for the headers, one or more with body
  // bytes, and a last one with size 0 that triggers the answer.
  static MHD_Result on_request(void* cls, MHD_Connection* connection, const char* url,
                               const char* method, const char*, const char* upload_data,
                               size_t* upload_data_size, void** con_cls) {
    auto* self = static_cast<Impl*>(cls);
    if (*con_cls == nullptr) *con_cls = begin_exchange(nullptr, url, connection);
    auto& exchange = *static_cast<Exchange*>(*con_cls);
    if (!exchange.headers_read) {
      exchange.headers_read = true;
      exchange.request.method = method;
      MHD_get_connection_values(connection, MHD_HEADER_KIND, &collect_header, &exchange.request);
      return MHD_YES;
    }
    if (*upload_data_size != 0) {
      // The size is then set to 0 to tell MHD that all the bytes were consumed.
      exchange.request.body.append(upload_data, *upload_data_size);
      *upload_data_size = 0;
      return MHD_YES;
    }
    return self->answer(connection, exchange);
  }
};

FaultServer::FaultServer() : impl_(std::make_unique<Impl>()) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // Port 0 lets the system choose a free port, which is read back from the daemon below.
  addr.sin_port = 0;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  impl_->daemon = MHD_start_daemon(
      MHD_USE_THREAD_PER_CONNECTION | MHD_USE_INTERNAL_POLLING_THREAD, 0, nullptr, nullptr,
      &Impl::on_request, impl_.get(), MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr*>(&addr),
      MHD_OPTION_URI_LOG_CALLBACK, &Impl::begin_exchange, nullptr, MHD_OPTION_NOTIFY_COMPLETED,
      &Impl::end_exchange, nullptr, MHD_OPTION_END);
  if (impl_->daemon == nullptr) throw std::runtime_error("fault server: cannot start");
  const MHD_DaemonInfo* info = MHD_get_daemon_info(impl_->daemon, MHD_DAEMON_INFO_BIND_PORT);
  if (info == nullptr || info->port == 0) {
    // A throwing constructor never reaches the destructor, so the daemon is stopped here.
    MHD_stop_daemon(impl_->daemon);
    throw std::runtime_error("fault server: no bound port");
  }
  impl_->port = info->port;
}

FaultServer::~FaultServer() {
  // The flag has to be set first: MHD_stop_daemon waits for the connection threads, and a
  // never-ending reply would keep its thread going. impl_ is freed only after that, when no thread
  // uses it.
  impl_->stopping = true;
  MHD_stop_daemon(impl_->daemon);
}

uint16_t FaultServer::port() const {
  return impl_->port;
}

std::string FaultServer::url(std::string_view target) const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + std::string(target);
}

// Replaces an earlier route for the same target. A request that has already copied the old route
// still answers with it.
void FaultServer::on(std::string target, FaultReply reply) {
  std::lock_guard lock(impl_->mutex);
  impl_->routes.insert_or_assign(std::move(target), std::move(reply));
}

void FaultServer::on(std::string target, Handler handler) {
  std::lock_guard lock(impl_->mutex);
  impl_->routes.insert_or_assign(std::move(target), std::move(handler));
}

// Returns a copy, so the caller can read it without the lock while more requests arrive.
std::vector<ReceivedRequest> FaultServer::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->received;
}

size_t FaultServer::request_count() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->received.size();
}

void FaultServer::clear_requests() {
  std::lock_guard lock(impl_->mutex);
  impl_->received.clear();
}

// The socket is bound but never listens.
uint16_t closed_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("closed_port: no socket");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // getsockname overwrites the requested port 0 with the one chosen. The outcome is kept in ok so
  // that the socket is closed on failure too.
  const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
  ::close(fd);
  if (!ok) throw std::runtime_error("closed_port: cannot bind");
  return ntohs(addr.sin_port);
}

}  // namespace px::test
