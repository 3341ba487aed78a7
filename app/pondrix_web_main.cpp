// pondrix in the browser: the same app on the web backend. The content service serves
// the page at <base>/app/, so the service, the probe and the push calls go to <base>/
// of the page's own origin. Resources are in the file system the page loaded; the
// documents folder is kept in the browser's storage and read in before the app starts,
// once no other tab has it.

#include <emscripten.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "app/app_host.h"
#include "app/driver/web_driver.h"
#include "app/launch.h"
#include "platform/backends/web/web_backend.h"
#include "platform/backends/web/web_storage.h"
#include "shell/storage_messages.h"

namespace {

constexpr const char* kResources = "/resources";
constexpr const char* kDocuments = "/documents";
constexpr const char* kTemporary = "/tmp/pondrix";

EM_JS(char*, page_service_url, (), { return stringToNewUTF8(Module.pxWeb.serviceUrl()); });
// The page's loading panel says what the browser lacks.
EM_JS(void, tell_page_cannot_draw, (), {
  if (Module.onCannotDraw) Module.onCannotDraw();
});

std::string service_url() {
  char* text = page_service_url();
  std::string url(text);
  free(text);
  return url;
}

// The download scene and the reading scenes may show what a download installed.
bool stands_on_installs(const std::string& scene) {
  for (const char* reading :
       {"new_index", "main_index", "page1st", "quespage", "truth_disp", "truthpage2"})
    if (scene == reading) return true;
  return false;
}

// The browser's storage refused what the app wrote (it is full): the documents are back
// to what it kept. From a screen that may show what is gone, the reader goes on from the
// packages screen, which lists what is kept, as after a download that did not fit; the
// reader is told why once, however many writes are refused meanwhile.
void go_on_from_what_was_kept(pondrix::App& app, bool& telling) {
  if (stands_on_installs(app.platform.scenes().current_name())) {
    app.platform.native().set_activity_indicator(false);
    app.platform.scenes().go_to("index_menu2", px::Slide::from_left);
  }
  if (telling) return;
  telling = true;
  app.platform.native().show_alert({"Pondrix", pondrix::kNoSpaceMessage, {"OK"}},
                                   [&telling](int) { telling = false; });
}

// Everything the page runs; made once and kept until the tab closes.
struct WebApp {
  px::WebBackend backend;
  pondrix::LaunchConfig config;
  std::unique_ptr<pondrix::AppHost> host;
  std::unique_ptr<pondrix::driver::WebDriver> driver;
  std::string answer;  // the driver's last answer, read by the page
  bool telling_not_kept = false;

  void start() {
    std::error_code ec;
    std::filesystem::create_directories(kTemporary, ec);
    host = std::make_unique<pondrix::AppHost>(backend, config);
    px::Platform& platform = host->platform();
    driver = std::make_unique<pondrix::driver::WebDriver>(host->app(), backend);
    auto open = std::move(platform.native().open_url_handler);
    platform.native().open_url_handler = [this, open](const std::string& url) {
      driver->record_opening(url);
      open(url);
    };
    backend.on_changes_undone([this] { go_on_from_what_was_kept(host->app(), telling_not_kept); });
    host->launch();
    backend.run(platform);
  }
};

WebApp* the_app = nullptr;  // the page's one app, for the page's driver calls

}  // namespace

// The page's window.pondrix(line): one driver line in, its output out (valid until
// the next call).
extern "C" EMSCRIPTEN_KEEPALIVE const char* pondrix_driver(const char* line) {
  if (!the_app || !the_app->driver) return "error: the app has not started\n";
  the_app->answer = the_app->driver->answer(line);
  return the_app->answer.c_str();
}

// The page's window.pondrixFrameMs(): the mean cost of the recent frames, for the
// benchmarks.
extern "C" EMSCRIPTEN_KEEPALIVE double pondrix_frame_ms() {
  return the_app ? the_app->backend.mean_frame_ms() : 0;
}

// The page's window.pondrixFramesShown(): pictures put on screen, for the tests that
// act on what the screen shows.
extern "C" EMSCRIPTEN_KEEPALIVE double pondrix_frames_shown() {
  return the_app ? static_cast<double>(the_app->backend.frames_shown()) : 0;
}

int main() {
  auto* web = new WebApp();
  the_app = web;
  if (!web->backend.ok()) {
    std::cerr << "pondrix: cannot draw on the page (" << web->backend.error() << ")\n";
    tell_page_cannot_draw();
    return 1;
  }
  web->config.roots = {kResources, kDocuments, kTemporary};
  const std::string here = service_url();
  web->config.settings.service_url = here;
  web->config.settings.probe_url = here;
  web->config.settings.push_url = here;
  px::mount_persistent_folder(kDocuments, [web](bool) { web->start(); });
  return 0;
}
