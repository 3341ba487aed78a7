// pondrix: the app in a window, or with --headless driven by a script on a virtual
// clock (the driver makers use for store screenshots and QA scripts).

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include "app/app_host.h"
#include "app/default_folders.h"
#include "app/driver/driver_runner.h"
#include "app/headless_app.h"
#include "app/launch.h"
#include "app/options.h"
#include "app/resource_folder.h"
#include "platform/backends/sdl/sdl_log.h"
#include "platform/backends/window/window_backend.h"

namespace {

// Turns the command line into one run of the app and its exit code. main parses the options,
// answers --help and --version, then settles the folders and packs them with the settings into a
// LaunchConfig. That config goes either to a script-driven headless app or to a windowed one, and
// what the chosen runner returns becomes the exit code. Bad options, unusable folders and an
// unreadable script exit with 2, while a window that cannot open exits with 1.
constexpr int kExitUsage = 2;
// The icon size a window manager scales best from; the desktop's own sizes are installed.
constexpr const char* kWindowIcon = "icons/pondrix-64.png";

// Returns the exit code so that a caller can report and leave in one statement.
int usage_error(const std::string& message) {
  std::cerr << "pondrix: " << message << '\n';
  return kExitUsage;
}

// The folders from the options or their defaults, each made when missing.
bool choose_folders(const pondrix::Options& options, px::FolderRoots& roots, std::string& problem) {
  // Stays empty without --resources, which lets find_resources try its other candidates.
  std::optional<std::filesystem::path> given;
  if (options.resources) given = *options.resources;
  auto resources = pondrix::find_resources(pondrix::this_process_search(given), problem);
  if (!resources) return false;
  roots.resources = *resources;
  if (options.documents) {
    roots.documents = *options.documents;
  } else if (auto dir = pondrix::default_documents_dir()) {
    roots.documents = *dir;
  } else {
    // There is no fallback here, so the run stops before a temporary folder is looked for.
    problem = "no app data folder on this system; give --documents DIR";
    return false;
  }
  if (options.temp) {
    roots.temporary = *options.temp;
  } else if (auto dir = pondrix::default_temp_dir(problem)) {
    roots.temporary = *dir;
  } else {
    return false;
  }
  std::error_code ec;
  // The resources folder is left out because find_resources has already required it to exist.
  for (const auto& dir : {roots.documents, roots.temporary}) {
    std::filesystem::create_directories(dir, ec);
    // The outcome is judged by whether the folder is there now, not by ec, so one that already
    // existed passes.
    if (!std::filesystem::is_directory(dir)) {
      problem = "cannot make the folder " + dir.string();
      return false;
    }
  }
  return true;
}

// Takes the roots by value so that main can move them in.
pondrix::LaunchConfig launch_config(const pondrix::Options& options, px::FolderRoots roots) {
  pondrix::LaunchConfig config;
  config.roots = std::move(roots);
  pondrix::apply_settings(options, config.settings);
  config.platform_name = options.platform_name;
  config.day = options.day;
  config.device_token = options.device_token;
  return config;
}

int run_headless(const pondrix::Options& options, const pondrix::LaunchConfig& config) {
  std::ifstream file;
  if (options.script != "-") {
    file.open(options.script);
    // Checked before the app is built, so a bad path launches nothing.
    if (!file) return usage_error("cannot read the script " + options.script);
  }
  // A reference, so file must stay in scope until run_script returns.
  std::istream& script = options.script == "-" ? std::cin : file;
  px::HeadlessOptions backend;
  if (options.uncompressed_shots) backend.shots = px::PngPacking::stored;
  pondrix::HeadlessApp app(config, backend);
  app.launch();
  return pondrix::driver::run_script(script, std::cout, std::cerr, app);
}

int run_window(const pondrix::Options& options, const pondrix::LaunchConfig& config) {
  px::WindowBackend window(px::WindowOptions{options.window_width, options.window_height});
  if (!window.ok()) {
    std::cerr << "pondrix: no display available (" << window.error()
              << "): run 'xvfb-run -a scripts/run', or the headless driver "
                 "'pondrix --headless --script FILE'\n";
    return 1;
  }
  window.set_icon((config.roots.resources / kWindowIcon).string());
  // Declared after window, so it is destroyed first, while the window it was given still exists.
  pondrix::AppHost host(window, config);
  host.launch();
  return window.run(host.platform());
}

}  // namespace

int main(int argc, char** argv) {
  auto parsed = pondrix::parse_options(std::vector<std::string>(argv + 1, argv + argc));
  if (const auto* bad = std::get_if<pondrix::OptionsError>(&parsed))
    return usage_error(bad->message);
  const auto& options = std::get<pondrix::Options>(parsed);
  px::log_through_sdl(options.log_level);
  // Help and version come before the folders, so both work with no resources installed.
  if (options.help) {
    std::cout << pondrix::options_help();
    return 0;
  }
  if (options.version) {
    std::cout << "pondrix " << PONDRIX_VERSION << '\n';
    return 0;
  }
  px::FolderRoots roots;
  std::string problem;
  if (!choose_folders(options, roots, problem)) return usage_error(problem);
  auto config = launch_config(options, std::move(roots));
  return options.headless ? run_headless(options, config) : run_window(options, config);
}
