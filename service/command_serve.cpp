/*
 * Runs the HTTP service until a stop signal arrives. The command line becomes a ServerConfig and
 * store options; then the store, the routes over it and the server over the routes are built in
 * that order. The main thread announces the address and waits in sigwait. When the wait ends, the
 * objects are destroyed in reverse order, so the server goes before the routes and the store it
 * depends on.
 */
#include <pthread.h>
#include <signal.h>

#include <csignal>
#include <iostream>

#include "service/archive_files.h"
#include "service/command_runner.h"
#include "service/content_routes.h"
#include "service/content_server.h"
#include "service/package_publisher.h"
#include "service/sqlite_content_store.h"

namespace pondrix::content {
namespace {

// The defaults named in this text are written again in server_config and run_serve, so a change to
// one must be made in both places.
constexpr const char* kUsage = R"(Usage: pondrix-content serve --data DIR [options]

Serves the app's endpoints, the package archives and the push registration call
from the data folder DIR. Prints "listening on http://HOST:PORT/BASE" once ready;
stops on SIGINT or SIGTERM.

  --bind ADDRESS          numeric address to listen on (default 127.0.0.1)
  --port N                port, 0 for any free one (default 8765)
  --base-path PATH        serve below this path (default /)
  --threads N             request threads (default 4)
  --max-connections N     open connections in all (default 512)
  --max-per-ip N          open connections from one address (default 64)
  --timeout S             seconds before an idle or stalled connection is closed (default 15)
  --busy-timeout-ms MS    how long a write waits for the database lock before the
                          request is answered 503 (default 5000)
  --app DIR               serve the browser app built into DIR (scripts/web/build)
                          at BASE/app/
)";

ServerConfig server_config(const CommandLine& line) {
  ServerConfig config;
  config.bind_address = line.option("bind").value_or("127.0.0.1");
  // The bounds given for the port are the range of uint16_t. A higher upper bound would let the
  // cast wrap: 65536 would become 0, which asks for any free port.
  config.port = static_cast<uint16_t>(line.number("port", 8765, 0, 65535));
  config.base_path = line.option("base-path").value_or("/");
  config.threads = static_cast<unsigned>(line.number("threads", 4, 1, 256));
  config.max_connections = static_cast<unsigned>(line.number("max-connections", 512, 1, 65536));
  config.max_connections_per_ip = static_cast<unsigned>(line.number("max-per-ip", 64, 1, 65536));
  config.connection_timeout_s = static_cast<unsigned>(line.number("timeout", 15, 1, 3600));
  return config;
}

// The stop signals are taken by sigwait in the main thread only. They are blocked
// before any thread is started (the store's writer, the request threads), since a
// thread inherits the mask it is started with.
sigset_t block_stop_signals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  return signals;
}

}  // namespace

int run_serve(const Arguments& args) {
  // Each option read below or in server_config has its name in this set; a new option needs an
  // entry here as well as a line in the usage text.
  const std::set<std::string> options = {"data",       "bind",    "port",
                                         "base-path",  "threads", "max-connections",
                                         "max-per-ip", "timeout", "busy-timeout-ms",
                                         "app"};
  return run_command(args, options, kUsage, [](const CommandLine& line) {
    if (!line.positional.empty()) throw UsageError("serve takes no arguments");
    const std::filesystem::path data = line.required("data");
    const ServerConfig config = server_config(line);
    SqliteStoreOptions store_options;
    store_options.busy_timeout_ms =
        static_cast<int>(line.number("busy-timeout-ms", 5000, 0, 600000));

    // Writing to a connection the client has closed raises SIGPIPE, whose default action ends the
    // process; ignored, the write fails with EPIPE instead.
    std::signal(SIGPIPE, SIG_IGN);
    // Must stay ahead of the store and the server. A thread started earlier would have the signals
    // unblocked, and a SIGINT delivered to it would kill the process instead of waking sigwait.
    const sigset_t stop_signals = block_stop_signals();
    // SQLite creates a missing database file but not a missing folder, so the folder has to exist
    // before the store opens.
    std::filesystem::create_directories(data);
    SqliteContentStore store(content_database(data), store_options);
    // Stays empty without --app, and the routes are handed the empty path.
    std::filesystem::path app;
    if (auto dir = line.option("app")) {
      app = std::filesystem::absolute(*dir);
      if (!std::filesystem::is_regular_file(app / "index.html"))
        throw UsageError("--app: no index.html in " + app.string());
    }
    ContentRoutes routes(store, canonical_files_root(data), app);
    ContentServer server(config, routes);
    // std::endl flushes, so a program that reads this line through a pipe gets it at once, not
    // when the buffer fills.
    std::cout << "listening on " << server.url() << std::endl;

    int signal_number = 0;
    // A stop signal that came during start-up is still pending, as it was blocked, so sigwait
    // returns with it immediately.
    sigwait(&stop_signals, &signal_number);
    std::cerr << "pondrix-content: stopping\n";
    return 0;
  });
}

}  // namespace pondrix::content
