/*
 * Runs the preview subcommand: it publishes the author's folder into a temporary data folder,
 * serves that with the browser app and waits for a stop signal. The options and the app are
 * settled first, so a mistake there shows before any publishing. The data folder belongs to a
 * local object in run_preview, so that the ways out of the command, a refused package or a failed
 * start included, pass through its cleanup.
 */
#include <csignal>
#include <filesystem>
#include <iostream>
#include <optional>
#include <system_error>

#include "narration/work_folder.h"
#include "service/authoring/package_publisher.h"
#include "service/commands/command_runner.h"
#include "service/commands/stop_signals.h"
#include "service/http/content_routes.h"
#include "service/http/content_server.h"
#include "service/store/archive_files.h"
#include "service/store/sqlite_content_store.h"

namespace pondrix::content {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    R"(Usage: pondrix-content preview SOURCE [--port N] [--bind ADDRESS] [--app DIR]

Publishes the author's folder SOURCE into a data folder of its own in the temporary
folder and serves it with the browser app, which reads that catalogue: open the
address it prints and read the package as a child will, before it is published
anywhere. Ctrl-C (SIGINT or SIGTERM) ends the preview and removes the data folder.
SOURCE is checked as add-package checks it; a folder with problems is not served.

  --port N        port, 0 for any free one (default 0: a new address each time, so the
                  browser holds nothing of an earlier preview)
  --bind ADDRESS  numeric address to listen on (default 127.0.0.1)
  --app DIR       the browser app built by scripts/web/build (default: the one
                  installed beside this program, or else the checkout's build/web/site)
)";

bool has_page(const fs::path& folder) {
  // With the error code, a folder that is missing or cannot be read gives false instead of an
  // exception.
  std::error_code error;
  return fs::is_regular_file(folder / "index.html", error);
}

// The installed kit keeps the site in share/pondrix-content/app beside bin/; a build
// tree's program takes the checkout's.
fs::path browser_app(const CommandLine& line) {
  if (const std::optional<std::string> given = line.option("app")) {
    if (!has_page(*given)) throw UsageError("--app: no index.html in " + *given);
    return fs::absolute(*given);
  }
  std::error_code error;
  // On Linux this link leads to the running program. From /opt/kit/bin/pondrix-content, going up
  // twice gives /opt/kit, and the app is sought in /opt/kit/share/pondrix-content/app. If the link
  // cannot be read, the installed place is passed over.
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  const fs::path installed = program.parent_path().parent_path() / "share/pondrix-content/app";
  if (!error && has_page(installed)) return installed;
  if (has_page(PONDRIX_CHECKOUT_WEB_SITE)) return PONDRIX_CHECKOUT_WEB_SITE;
  throw std::runtime_error(
      "no browser app found: build it with scripts/web/build, or give --app DIR");
}

ServerConfig preview_config(const CommandLine& line) {
  ServerConfig config;
  config.bind_address = line.option("bind").value_or(config.bind_address);
  // The range keeps the number within 16 bits, so the cast loses nothing.
  config.port = static_cast<uint16_t>(line.number("port", 0, 0, 65535));
  config.access_log = LogLevel::warning;  // the author's terminal keeps to what matters
  return config;
}

int serve_preview(const fs::path& data, const ServerConfig& config, const fs::path& app,
                  const std::string& package, const sigset_t& signals) {
  // The order of these three matters: the server is built over the routes and the routes over the
  // store, and they are destroyed in reverse, the server first.
  SqliteContentStore store(content_database(data));
  ContentRoutes routes(store, canonical_files_root(data), {}, app);
  ContentServer server(config, routes);
  // The flush at the end matters when output goes to a pipe, where the address would otherwise sit
  // in the buffer while the program waits.
  std::cout << "preview of \"" << package << "\" at " << server.url() << "app/\n"
            << "(Ctrl-C ends the preview and removes it)" << std::endl;
  wait_for_stop(signals);
  std::cout << "preview ended; its data folder is removed" << std::endl;
  return 0;
}

}  // namespace

int run_preview(const Arguments& args) {
  return run_command(args, {"port", "bind", "app"}, kUsage, [](const CommandLine& line) {
    if (line.positional.size() != 1) throw UsageError("preview takes one SOURCE folder");
    const std::string& source = line.positional[0];
    const ServerConfig config = preview_config(line);
    const fs::path app = browser_app(line);
    // Without this, writing to a connection the browser has closed could end the process by
    // SIGPIPE, before the data folder is removed.
    std::signal(SIGPIPE, SIG_IGN);
    // Blocked from the start: a Ctrl-C while the folder is published ends the preview
    // once it is, and the preview's folder is still removed.
    const sigset_t signals = block_stop_signals();
    // The preview's own data folder, gone with everything in it when the preview ends.
    const narration::WorkFolder data("preview");
    const PublishOutcome outcome = add_package(data.path(), source);
    if (!outcome.ok()) {
      report_problems(outcome.problems, source + " cannot be previewed");
      return 1;
    }
    // 130 is the shell's usual status for a program ended by Ctrl-C: 128 plus 2, the number of
    // SIGINT.
    if (stop_requested(signals)) return 130;
    return serve_preview(data.path(), config, app, outcome.name, signals);
  });
}

}  // namespace pondrix::content
