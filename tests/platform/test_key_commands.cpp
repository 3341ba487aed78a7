// The keyboard stands for touches of the shown screen: swipes reach its swipe area, the
// back, home and sound keys tap the controls of those names where they are drawn.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/swipe_detector.h"
#include "tests/support/recording_canvas.h"
#include "tests/support/silent_audio.h"
#include "tests/support/temp_dir.h"

namespace px {
namespace {

class KeyCommands : public ::testing::Test {
 protected:
  KeyCommands()
      : platform(PlatformConfig{{dir / "res", dir / "docs", dir / "tmp"}, {}, {}}, metrics, audio) {
    platform.scenes().register_scene("page", [this](SceneScope& scope) {
      auto area = platform.nodes().rect(kContentWidth, kContentHeight, {});
      area->name = "swipe_area";
      area->anchorX = area->anchorY = 0;
      auto swipe = std::make_shared<SwipeDetector>();
      swipe->on_left = [this] { log.push_back("left swipe"); };
      swipe->on_right = [this] { log.push_back("right swipe"); };
      area->on_touch = [swipe](const TouchEvent& e) { return swipe->handle(e); };
      scope.view().insert(area);
      control(scope, "back_img23", {60, 980});
      control(scope, "home_img", {700, 980});
      control(scope, "sound_img", {384, 980})->isVisible = sound_shown;
      // A cover over the home button takes its taps, as it would take a finger's.
      if (covered) control(scope, "cover", {700, 980});
    });
  }

  std::shared_ptr<Node> control(SceneScope& scope, const std::string& name, Vec2 at) {
    auto node = platform.nodes().rect(80, 70, {});
    node->name = name;
    node->x = at.x;
    node->y = at.y;
    node->on_tap = [this, name] {
      log.push_back(name);
      return true;
    };
    scope.view().insert(node);
    return node;
  }

  void show() {
    platform.scenes().go_to("page");
    step();
  }
  void step() {
    t += 1000 / kFramesPerSecond;
    platform.frame(t, &canvas);
  }
  // A key press, then the two frames its tap takes.
  std::vector<std::string> press(KeyCommand command) {
    log.clear();
    platform.queue_key(command);
    step();
    step();
    return log;
  }

  test::TempDir dir;
  test::FileMetrics metrics;
  test::SilentAudio audio;
  Platform platform;
  test::RecordingCanvas canvas;
  bool covered = false;
  bool sound_shown = false;
  int64_t t = 0;
  std::vector<std::string> log;
};

TEST_F(KeyCommands, EachKeyActsOnItsControlAndOnlyOnIt) {
  show();
  const std::vector<std::pair<KeyCommand, std::vector<std::string>>> cases = {
      {KeyCommand::swipe_left, {"left swipe"}},
      {KeyCommand::swipe_right, {"right swipe"}},
      {KeyCommand::back, {"back_img23"}},
      {KeyCommand::home, {"home_img"}},
      // hidden: as if the screen had none
      {KeyCommand::sound, {}},
  };
  for (const auto& [command, expected] : cases)
    EXPECT_EQ(press(command), expected) << static_cast<int>(command);
}

TEST_F(KeyCommands, TheSoundKeyTapsTheShownToggle) {
  sound_shown = true;
  show();
  EXPECT_EQ(press(KeyCommand::sound), (std::vector<std::string>{"sound_img"}));
}

TEST_F(KeyCommands, ATapGoesToWhatLiesOnTopOfTheControl) {
  covered = true;
  show();
  EXPECT_EQ(press(KeyCommand::home), (std::vector<std::string>{"cover"}));
}

TEST_F(KeyCommands, AnOpenAlertTakesNoKeys) {
  show();
  platform.native().show_alert({"Pondrix", "No internet connection found", {"OK"}}, [](int) {});
  step();
  for (KeyCommand command : {KeyCommand::swipe_left, KeyCommand::back, KeyCommand::home})
    EXPECT_TRUE(press(command).empty());
}

}  // namespace
}  // namespace px
