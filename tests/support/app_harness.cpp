/*
 * Drives the app in one process by passing calls on to the headless app, its platform and its
 * backend. The constructor makes the folders, fills the launch configuration, registers scenes
 * and, if asked, runs start-up. Finders take a fresh display tree on each call, and the named taps
 * and holds turn a found node into the point at its centre. Scene changes are requested first and
 * then carried out by running frames.
 */
#include "tests/support/app_harness.h"

#include "app/scenes.h"
#include "app/startup.h"

namespace pondrix::test {

// root_ is declared before documents_ and temp_, so the folder exists when their paths are formed.
// headless_ is declared last and so destroyed first, while the folders are still there.
AppHarness::AppHarness(HarnessOptions options)
    : documents_(root_ / "documents"), temp_(root_ / "temp") {
  std::filesystem::create_directories(documents_);
  std::filesystem::create_directories(temp_);
  LaunchConfig config;
  config.roots = {options.resources.empty() ? build_resources_dir() : options.resources, documents_,
                  temp_};
  if (options.settings) config.settings = *options.settings;
  config.platform_name = options.platform_name;
  config.language = options.language;
  config.day = options.day;
  config.http = options.http;
  headless_ = std::make_unique<HeadlessApp>(config);
  register_scenes(app());
  if (options.scenes) options.scenes(app());
  // Without start-up no frame is run here; a test then picks its scene with go().
  if (options.startup) {
    startup(app());
    backend().run_frame(platform());  // carries out the switch to the intro
  }
}

AppHarness::~AppHarness() = default;

App& AppHarness::app() {
  return headless_->app();
}
AppState& AppHarness::state() {
  return app().state;
}
px::Platform& AppHarness::platform() {
  return headless_->platform();
}
px::HeadlessBackend& AppHarness::backend() {
  return headless_->backend();
}
HeadlessApp& AppHarness::headless() {
  return *headless_;
}
const std::filesystem::path& AppHarness::documents() const {
  return documents_;
}
const std::filesystem::path& AppHarness::temp() const {
  return temp_;
}

void AppHarness::advance(int64_t ms) {
  backend().advance(platform(), ms);
}
bool AppHarness::settle(int64_t real_ms) {
  return backend().settle(platform(), real_ms);
}
void AppHarness::tap(float x, float y) {
  backend().tap(platform(), {x, y});
}

void AppHarness::drag(float x1, float y1, float x2, float y2, int64_t ms) {
  backend().drag(platform(), {x1, y1}, {x2, y2}, ms);
}

// A drag that goes nowhere: what the driver's `drag X Y X Y MS` does too.
void AppHarness::hold(float x, float y, int64_t ms) {
  backend().drag(platform(), {x, y}, {x, y}, ms);
}

// Aims at the centre of the bounds: x 100 and width 40 give 120. False means no such node, and
// then no input is sent.
bool AppHarness::hold_name(const std::string& name, int64_t ms) {
  auto node = find_name(name);
  if (!node) return false;
  const px::Box box = node->world_bounds();
  hold(box.x + box.w / 2, box.y + box.h / 2, ms);
  return true;
}

// The first frame carries out the requested switch; only then can finish_slide see whether a slide
// is under way.
void AppHarness::go(const std::string& scene, px::Slide slide) {
  platform().scenes().go_to(scene, slide);
  backend().run_frame(platform());
  finish_slide();
}

std::string AppHarness::scene() {
  return platform().scenes().current_name();
}

// Compares the switch counter, since a switch to a scene of the same name would not show in
// scene(). The count is read again after the loop, so a switch in the last frame still returns
// true. With max_ms of 0 no frame is run.
bool AppHarness::run_to_switch(int64_t max_ms) {
  const int64_t before = platform().scenes().switch_count();
  const int64_t end = backend().now_ms() + max_ms;
  while (platform().scenes().switch_count() == before && backend().now_ms() < end)
    backend().run_frame(platform());
  return platform().scenes().switch_count() != before;
}

// There is no time limit: the loop ends only when sliding() turns false.
void AppHarness::finish_slide() {
  while (platform().scenes().sliding()) backend().run_frame(platform());
}

// Call it while the slide is still running, so before finish_slide. A view at x -768 gives "left",
// and one at 0 gives "none".
std::string AppHarness::entered_from() {
  const float x = platform().scenes().current()->view().x;
  return x < 0 ? "left" : x > 0 ? "right" : "none";
}

std::vector<TreeEntry> AppHarness::tree() {
  return display_tree(platform());
}

std::shared_ptr<px::Node> AppHarness::find_first(
    const std::function<bool(const TreeEntry&)>& match) {
  for (const TreeEntry& entry : tree())
    if (match(entry)) return entry.node;
  return nullptr;
}

std::shared_ptr<px::Node> AppHarness::find_name(const std::string& name) {
  return find_first([&](const TreeEntry& e) { return e.name == name; });
}

std::shared_ptr<px::Node> AppHarness::find_image(const std::string& label) {
  return find_first([&](const TreeEntry& e) { return e.image == label; });
}

std::shared_ptr<px::Node> AppHarness::find_text(const std::string& text) {
  return find_first([&](const TreeEntry& e) { return e.text == text; });
}

std::vector<std::shared_ptr<px::Node>> AppHarness::find_all_images(const std::string& label) {
  std::vector<std::shared_ptr<px::Node>> out;
  for (const TreeEntry& entry : tree())
    if (entry.image == label) out.push_back(entry.node);
  return out;
}

// Accepts the null a finder returns for no match, so the tap_ methods can chain straight into it.
// True means a node was found and its centre tapped, not that the node reacted.
bool AppHarness::tap_node(const std::shared_ptr<px::Node>& node) {
  if (!node) return false;
  px::Box box = node->world_bounds();
  tap(box.x + box.w / 2, box.y + box.h / 2);
  return true;
}

bool AppHarness::tap_name(const std::string& name) {
  return tap_node(find_name(name));
}
bool AppHarness::tap_image(const std::string& label) {
  return tap_node(find_image(label));
}
bool AppHarness::tap_text(const std::string& text) {
  return tap_node(find_text(text));
}

std::vector<px::AudioEventRecord> AppHarness::take_audio_events() {
  return backend().take_audio_events();
}

std::vector<px::RequestRecord> AppHarness::take_requests() {
  return headless_->take_requests();
}

const px::Alert* AppHarness::alert() {
  return platform().native().open_alert();
}

// The frame runs even when no button was pressed, so the result is kept from before it.
bool AppHarness::press(int button) {
  bool pressed = platform().native().press_alert_button(button);
  backend().run_frame(platform());
  return pressed;
}

void AppHarness::report_device_token(const std::string& token) {
  platform().notifications().report_token(token);
}

}  // namespace pondrix::test
