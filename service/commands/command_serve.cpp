/*
 * Runs the serve subcommand, from options to a listening server and its orderly stop. The options
 * that need no file are checked first, then signals are blocked, the data folder is prepared, the
 * store opened and interrupted publications recovered, and only then does the server start. Each
 * step relies on those before it, so the order in serve is part of how it works. Errors in the
 * options go back to the shared runner; other failures to start become a log line and exit status
 * 1.
 */
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <optional>

#include "service/authoring/package_publisher.h"
#include "service/authoring/publication_recovery.h"
#include "service/commands/command_runner.h"
#include "service/commands/stop_signals.h"
#include "service/http/content_routes.h"
#include "service/http/content_server.h"
#include "service/service_log.h"
#include "service/store/archive_files.h"
#include "service/store/local_archive_folder.h"
#include "service/store/store_factory.h"

namespace pondrix::content {
namespace {

// The defaults and limits quoted here are plain text, so a change to a number in server_config,
// serve or ServerConfig has to be made here as well.
constexpr const char* kUsage = R"(Usage: pondrix-content serve --data DIR [options]

Serves the app's endpoints, the package archives and the push registration call
from the data folder DIR. Prints "listening on http://HOST:PORT/BASE" once ready
("listening on http://localhost/BASE at unix:PATH" on a Unix socket);
stops on SIGINT or SIGTERM (SIGHUP only opens the access-log file again).
BASE/healthz tells whether the store answers; BASE/metrics gives the figures in
Prometheus' text format to requests from this machine that no proxy forwarded
(service/OPERATING.md).

  --store STORE           where the catalogue and counters live: sqlite:PATH or a
                          postgresql:// URI (default sqlite:DIR/content.sqlite); the
                          archives are always served from DIR/files
  --bind ADDRESS          numeric address to listen on (default 127.0.0.1)
  --port N                port, 0 for any free one (default 8765)
  --listen-socket PATH    listen on a Unix socket at PATH instead of --bind and --port,
                          for nginx on this machine (upstream server unix:PATH). A
                          socket file nobody answers on is replaced; the file goes
                          when the process stops. Its peers have no address: they are
                          all the client "unix", and --trusted-proxy unix trusts them
  --listen-socket-mode MODE
                          the socket file's permission bits, in octal (default 660:
                          the process's user and group may connect)
  --base-path PATH        serve below this path (default /)
  --threads N             request threads (default 4)
  --max-connections N     open connections in all (default 512)
  --max-per-ip N          open connections from one address; behind a trusted proxy,
                          requests in progress from one forwarded client (default 64)
  --trusted-proxy ADDR[/BITS][,ADDR[/BITS]...]
                          peers whose X-Forwarded-For names the client, for the
                          per-address limits and the access log: numeric addresses
                          or networks (10.0.0.0/8, fd00::/8), mixed, and unix for
                          the peers of --listen-socket (default none: every peer is
                          its own client)
  --access-log LEVEL      one log line per request at info, warning (503) or error
                          (other 5xx): write those of LEVEL and above; info, warning,
                          error or off (default info)
  --access-log-file PATH  write the access log's lines to PATH (appended, created
                          when missing) instead of standard error; SIGHUP opens PATH
                          again, once a log rotation has moved it
  --timeout S             seconds before an idle or stalled connection is closed (default 15)
  --request-timeout S     seconds a client has to send the whole of a request, head and
                          body, before its connection is closed (default 30)
  --busy-timeout-ms MS    how long a write waits for the database lock before the
                          request is answered 503 (default 5000)
  --downloads-flush-ms MS how long a served download is counted in memory only, at
                          most 1000 (default 1000): a process killed outright (kill -9,
                          a crash) loses the downloads of this last stretch; a stop by
                          SIGINT or SIGTERM writes them all, and likes are always
                          written before they are answered
  --registrations-per-ip N
                          push registrations one address may make a minute (default 20)
  --registration-reserve-mb MB
                          free disk space kept for the counters: registrations are
                          refused with 503 below it (default 64)
  --app DIR               serve the browser app built into DIR (scripts/web/build)
                          at BASE/app/
  --accel-redirect PREFIX leave the bytes of each archive GET to the proxy in front:
                          after counting, answer with an empty body and
                          X-Accel-Redirect: PREFIX<package>/<archive>; the proxy's
                          internal location PREFIX (like /.archives/) serves DIR/files/
)";

// Octal permission bits, as chmod takes them: 660, 0660.
unsigned socket_mode(const std::string& text) {
  // At most four octal digits, so the conversion below cannot overflow or meet a sign or a space.
  const bool octal =
      !text.empty() && text.size() <= 4 && text.find_first_not_of("01234567") == std::string::npos;
  // 01000 is one more than the largest mode allowed, so malformed text fails the same test as a
  // number that is too large. "660" and "0660" both give 0660, while "1777" is refused.
  const unsigned long mode = octal ? std::stoul(text, nullptr, 8) : 01000;
  if (mode > 0777) throw UsageError("--listen-socket-mode: octal permission bits, like 660");
  return static_cast<unsigned>(mode);
}

ServerConfig server_config(const CommandLine& line) {
  ServerConfig config;  // its defaults are the options' defaults
  config.bind_address = line.option("bind").value_or(config.bind_address);
  // The current value of the field is passed as the fallback, so an absent option leaves the
  // default as it is. The ranges here and below also keep the casts from cutting anything off.
  config.port = static_cast<uint16_t>(line.number("port", config.port, 0, 65535));
  if (auto socket = line.option("listen-socket")) {
    // What counts is whether the options were given, not their values: --port 8765 beside
    // --listen-socket is refused although it repeats the default.
    if (line.option("bind") || line.option("port")) {
      throw UsageError(
          "--listen-socket takes the place of --bind and --port: give one or the other");
    }
    config.listen_socket = *socket;
  }
  // Parsed even without --listen-socket, so a malformed mode is reported either way.
  config.listen_socket_mode = socket_mode(line.option("listen-socket-mode").value_or("660"));
  config.base_path = line.option("base-path").value_or("/");
  config.threads = static_cast<unsigned>(line.number("threads", config.threads, 1, 256));
  config.max_connections =
      static_cast<unsigned>(line.number("max-connections", config.max_connections, 1, 65536));
  config.max_connections_per_ip =
      static_cast<unsigned>(line.number("max-per-ip", config.max_connections_per_ip, 1, 65536));
  config.connection_timeout_s =
      static_cast<unsigned>(line.number("timeout", config.connection_timeout_s, 1, 3600));
  config.request_timeout_s =
      static_cast<unsigned>(line.number("request-timeout", config.request_timeout_s, 1, 3600));
  try {
    // The parser's std::invalid_argument would otherwise count as a failed start; as a UsageError
    // it names the option and exits with 2.
    config.trusted_proxies = TrustedProxies::parse(line.option("trusted-proxy").value_or(""));
  } catch (const std::invalid_argument& e) {
    throw UsageError(std::string("--trusted-proxy: ") + e.what());
  }
  try {
    config.access_log = parse_access_log_level(line.option("access-log").value_or("info"));
  } catch (const std::invalid_argument& e) {
    throw UsageError(std::string("--access-log: ") + e.what());
  }
  return config;
}

// The proxy's internal location: "/" and plain path segments, ending in "/" so that
// the archive's path follows it directly.
std::string accel_redirect_prefix(const CommandLine& line) {
  const std::optional<std::string> prefix = line.option("accel-redirect");
  if (!prefix) return {};
  // A prefix that normalising would alter is refused, not corrected, so the value used is exactly
  // the one typed and can be matched with the proxy's location. A lone "/" fails on its length.
  if (prefix->size() < 2 || normalise_base_path(*prefix) != *prefix) {
    throw UsageError("--accel-redirect: a path that starts and ends with '/', like /.archives/");
  }
  return *prefix;
}

// DATA/files must be the folder itself: archives are opened without following links,
// so through a link every archive would be missing while the catalogue lists it.
void refuse_linked_files_folder(const std::filesystem::path& data) {
  std::error_code error;
  const std::filesystem::path files = files_folder(data);
  // symlink_status looks at the link itself, where status would follow it and report the folder
  // behind. A files folder that does not exist yet is no link and passes.
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(files, error))) {
    throw std::runtime_error(files.generic_string() +
                             " is a link; archives are served only from a real folder: "
                             "put the folder itself in its place");
  }
}

// A data folder that cannot be written is still served: the catalogue, the open
// questions and the archives need only reads. What needs a write is named once.
bool is_read_only(const std::filesystem::path& data, const StoreLocation& location) {
  const std::filesystem::path database = location.target;
  std::error_code error;
  // A database that does not exist yet counts as writable: whether it can be created is then left
  // to the test of the data folder.
  const bool database_writable =
      !std::filesystem::exists(database, error) || ::access(database.c_str(), W_OK) == 0;
  // Both must be writable. SQLite keeps its journal beside the database, so in the default layout
  // a writable file in a read-only folder is not enough.
  if (::access(data.c_str(), W_OK) == 0 && database_writable) return false;
  // The line names the database whenever that cannot be written, even if the data folder cannot
  // either; otherwise it names the data folder.
  log_line((database_writable ? data : database).generic_string() +
           " cannot be written: serving it read-only; likes and push registrations will be "
           "answered 500, downloads will be served uncounted, and interrupted publications "
           "will not be cleared");
  return true;
}

// Serves until SIGINT or SIGTERM; throws what stops the start.
int serve(const CommandLine& line) {
  // From here to the signal setup only options are read, so a usage error ends the command before
  // a folder is made or a store opened.
  const std::filesystem::path data = line.required("data");
  const ServerConfig config = server_config(line);
  const std::string accel_redirect = accel_redirect_prefix(line);
  const StoreLocation location = chosen_store(line, data);
  StoreOptions store_options;
  store_options.busy_timeout_ms = static_cast<int>(line.number("busy-timeout-ms", 5000, 0, 600000));
  store_options.downloads_flush_ms =
      static_cast<int>(line.number("downloads-flush-ms", 1000, 1, 1000));
  // The cast comes before the shift, so the arithmetic is done in 64 bits: 64 becomes 67108864
  // bytes, and the largest value allowed, 1048576, becomes 2 to the power of 40.
  store_options.registration_reserve_bytes =
      static_cast<uint64_t>(line.number("registration-reserve-mb", 64, 0, 1 << 20)) << 20;
  RegistrationLimitConfig registration_limit;
  registration_limit.per_window =
      static_cast<unsigned>(line.number("registrations-per-ip", 20, 1, 1000000));

  // A client that closes its connection early then causes a failed write, not a signal that ends
  // the whole service.
  std::signal(SIGPIPE, SIG_IGN);
  // This comes before the server is built because new threads inherit the signal mask: a thread
  // started earlier could receive a SIGTERM and end the process without the orderly stop below.
  const sigset_t signals = block_stop_signals();
  if (auto access_log_file = line.option("access-log-file")) send_held_lines_to(*access_log_file);
  // Checked before anything is created or opened, so a refused start leaves the data folder as it
  // was.
  refuse_linked_files_folder(data);
  // The folder has to exist before is_read_only tests it: access fails on a missing folder, and a
  // first start would be taken for a read-only one.
  std::filesystem::create_directories(data);
  // Only for SQLite is the location's target a file path that can be tested. For another kind of
  // store read_only keeps its default, even if the data folder cannot be written.
  if (location.kind == StoreKind::kSqlite) store_options.read_only = is_read_only(data, location);
  const std::unique_ptr<ContentStore> store = open_store(location, store_options);
  // Recovery moves and removes folders, so it needs a data folder that can be written. It runs
  // before the server exists, so no request to this process meets a package folder halfway
  // through.
  if (!store_options.read_only) recover_and_log(data, *store);
  std::filesystem::path app;
  if (auto dir = line.option("app")) {
    // Made absolute at once, so the path no longer depends on the working directory and the error
    // below shows where the app was sought.
    app = std::filesystem::absolute(*dir);
    if (!std::filesystem::is_regular_file(app / "index.html"))
      throw UsageError("--app: no index.html in " + app.string());
  }
  ContentRoutes routes(*store, std::make_shared<LocalArchiveFolder>(canonical_files_root(data)),
                       registration_limit, app, accel_redirect);
  // Built last and so destroyed first: the routes and the store outlive the server that answers
  // from them. Keep the declarations in this order.
  ContentServer server(config, routes);
  // Printed only once the server has been constructed, so a script may take this line as the sign
  // that the start succeeded. With --port 0 it is also where the script learns the port. The flush
  // after it sends the line at once, even into a pipe.
  std::cout << "listening on " << server.url();
  if (!config.listen_socket.empty()) std::cout << " at unix:" << config.listen_socket;
  std::cout << std::endl;

  // This thread does nothing but wait here. Returning afterwards runs the destructors, the
  // server's before the store's, which a process that is killed outright would skip.
  wait_for_stop(signals);
  log_line(LogLevel::info, "stopping");
  return 0;
}

}  // namespace

int run_serve(const Arguments& args) {
  // The parser refuses a name that is not in this set before serve sees it, so a new option must
  // be added here as well as where it is read and in the usage text.
  const std::set<std::string> options = {"data",
                                         "store",
                                         "bind",
                                         "port",
                                         "listen-socket",
                                         "listen-socket-mode",
                                         "base-path",
                                         "threads",
                                         "max-connections",
                                         "max-per-ip",
                                         "trusted-proxy",
                                         "access-log",
                                         "access-log-file",
                                         "timeout",
                                         "request-timeout",
                                         "busy-timeout-ms",
                                         "downloads-flush-ms",
                                         "registrations-per-ip",
                                         "registration-reserve-mb",
                                         "app",
                                         "accel-redirect"};
  return run_command(args, options, kUsage, [](const CommandLine& line) {
    // A start that fails says why in a line of the service's log, with its time and
    // level, as the journal files it; a usage error is the command line's.
    try {
      return serve(line);
    } catch (const UsageError&) {
      // Passed on so that run_command prints the message with the usage text and exits with 2.
      // This handler has to stand before the general one, which would match a UsageError too.
      throw;
    } catch (const std::exception& e) {
      log_line(LogLevel::error, e.what());
      // Returning here instead of throwing again keeps run_command from reporting the same failure
      // a second time.
      return 1;
    }
  });
}

}  // namespace pondrix::content
