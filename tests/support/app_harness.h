#pragma once
// The whole app in-process on the headless backend, for screen tests: fresh documents
// and temporary folders, the real platform and app state, the virtual clock.
//
//   pondrix::test::AppHarness h;                 // start-up has run: scene "flair"
//   h.tap_image("conti_but.png");
//   h.settle();
//   EXPECT_EQ(h.scene(), "index_menu2");
//
//   pondrix::test::AppHarness h({.startup = false, .scenes = [](pondrix::App& app) {
//     app.platform.scenes().register_scene("probe", [&](px::SceneScope& s) { ... });
//   }});
//   h.go("probe");
//
// Finders look at the display tree of the shown scene and the overlays (alerts, the
// activity indicator) in drawing order and return the first match, visible or not.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/driver/display_tree.h"
#include "app/headless_app.h"
#include "platform/backends/headless/headless_backend.h"
#include "shell/app.h"
#include "tests/support/temp_dir.h"

namespace pondrix::test {

struct HarnessOptions {
  bool startup = true;  // run the app's start-up (music, database seed, intro)
  // Registers test scenes after the app's own, before start-up.
  std::function<void(App&)> scenes{};
  std::filesystem::path resources{};   // empty: the checkout's resources/
  std::optional<Settings> settings{};  // empty: the build settings
  std::string platform_name = "Linux";
  std::string language = "en";
  std::optional<int> day{};  // day of the month the device reports
  px::HttpLimits http{};     // e.g. a short reply deadline against a trickling server
};

class AppHarness {
 public:
  explicit AppHarness(HarnessOptions options = {});
  ~AppHarness();
  AppHarness(const AppHarness&) = delete;
  AppHarness& operator=(const AppHarness&) = delete;

  App& app();
  AppState& state();
  px::Platform& platform();
  px::HeadlessBackend& backend();
  HeadlessApp& headless();
  const std::filesystem::path& documents() const;
  const std::filesystem::path& temp() const;

  // The virtual clock and input, as the driver's wait, settle, tap and drag.
  void advance(int64_t ms);
  bool settle(int64_t real_ms = 10000);  // false when still busy
  void tap(float x, float y);
  void drag(float x1, float y1, float x2, float y2, int64_t ms = 200);
  // A finger kept down at one place for `ms`, frame by frame, then lifted.
  void hold(float x, float y, int64_t ms);
  bool hold_name(const std::string& name, int64_t ms);  // at the centre of the node
  // Switches (as the driver's go) and runs frames until the new screen is in place.
  void go(const std::string& scene, px::Slide slide = px::Slide::none);
  std::string scene();
  // Runs frames on the virtual clock until the scene switches or `max_ms` pass; false
  // when no switch came.
  bool run_to_switch(int64_t max_ms);
  // Runs frames until the slide has ended, so that only the new scene is in the tree.
  void finish_slide();
  // The side the shown scene slides in from (it starts a whole screen away on that
  // side): "left", "right" or "none".
  std::string entered_from();

  // The display tree, one entry a node, in drawing order.
  std::vector<TreeEntry> tree();
  std::shared_ptr<px::Node> find_name(const std::string& name);
  std::shared_ptr<px::Node> find_image(const std::string& label);  // e.g. "images/mute22.png"
  std::shared_ptr<px::Node> find_text(const std::string& text);
  std::vector<std::shared_ptr<px::Node>> find_all_images(const std::string& label);
  // Taps the centre of the first node found; false (and no tap) when there is none.
  bool tap_name(const std::string& name);
  bool tap_image(const std::string& label);
  bool tap_text(const std::string& text);

  std::vector<px::AudioEventRecord> take_audio_events();
  // HTTP requests and browser openings ("OPEN") since the last call, by time.
  std::vector<px::RequestRecord> take_requests();
  const px::Alert* alert();
  bool press(int button);  // from 1

  // As a device reporting its push registration.
  void report_device_token(const std::string& token);

 private:
  std::shared_ptr<px::Node> find_first(const std::function<bool(const TreeEntry&)>& match);
  bool tap_node(const std::shared_ptr<px::Node>& node);

  px::test::TempDir root_;  // documents and temp inside, removed with the harness
  std::filesystem::path documents_, temp_;
  std::unique_ptr<HeadlessApp> headless_;
};

}  // namespace pondrix::test
