// The app put together on a backend: what the window, the headless driver and the
// browser's page share.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/app_host.h"
#include "platform/backends/headless/headless_backend.h"
#include "tests/support/temp_dir.h"

namespace pondrix {
namespace {

class AppHostTest : public ::testing::Test {
 protected:
  AppHostTest() {
    std::filesystem::create_directories(root_ / "documents");
    std::filesystem::create_directories(root_ / "temp");
    config_.roots = {build_resources_dir(), root_ / "documents", root_ / "temp"};
  }

  px::test::TempDir root_;
  LaunchConfig config_;
  px::HeadlessBackend backend_;
};

// The platform goes first, and with it the shown screen, whose exit steps still find the
// app they were given.
TEST_F(AppHostTest, AScreensExitStepsFindTheAppStillThereWhenTheHostGoes) {
  auto sound_seen = std::make_shared<int>(-1);
  {
    AppHost host(backend_, config_);
    App& app = host.app();
    host.platform().scenes().register_scene("probe", [&app, sound_seen](px::SceneScope& scene) {
      scene.on_exit([&app, sound_seen] { *sound_seen = app.state.sou; });
    });
    host.platform().scenes().go_to("probe");
    backend_.run_frame(host.platform());
    ASSERT_EQ(*sound_seen, -1) << "the screen is still shown";
  }
  EXPECT_EQ(*sound_seen, 1);
}

#ifndef NDEBUG
// A second start-up would start the music and its restart timer again, leaving the
// first ones running with nothing to pause or stop them.
TEST_F(AppHostTest, LaunchingTwiceStopsADebugBuild) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  AppHost host(backend_, config_);
  host.launch();
  EXPECT_DEATH(host.launch(), "broken precondition: the app is launched once");
}
#endif

}  // namespace
}  // namespace pondrix
