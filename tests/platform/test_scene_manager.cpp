#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/nodes.h"
#include "platform/scene_manager.h"

namespace px {
namespace {

class Scenes : public ::testing::Test {
 protected:
  Scenes() {
    for (const char* name : {"flair", "index_menu2", "info_page"}) {
      scenes.register_scene(name, [this, name](SceneScope& scope) {
        builds[name]++;
        auto marker = std::make_shared<RectNode>();
        marker->name = std::string(name) + "_marker";
        marker->width = 10;
        marker->height = 10;
        scope.view().insert(marker);
        scope.timers().every(100, [this, name] { log.push_back(std::string("tick ") + name); });
      });
    }
  }
  // One frame as the loop runs it: timers, transitions, slide, then the switch.
  void frame(int64_t t) {
    clock.advance_to(t);
    if (auto* s = scenes.current()) s->timers().fire_due();
    if (auto* s = scenes.current()) s->transitions().step();
    scenes.step();
    scenes.apply_pending();
  }
  void run_to(int64_t t, int64_t step = 33) {
    while (clock.now_ms() + step <= t) frame(clock.now_ms() + step);
    if (clock.now_ms() < t) frame(t);
  }
  std::vector<std::string> shown() const {
    std::vector<std::string> names;
    for (const auto& child : const_cast<SceneManager&>(scenes).view().children())
      names.push_back(child->name);
    return names;
  }

  FrameClock clock;
  SceneManager scenes{clock};
  std::map<std::string, int> builds;
  std::vector<std::string> log;
};

TEST_F(Scenes, ASwitchIsRecordedAndTheLastRequestOfAFrameWins) {
  scenes.go_to("flair");
  EXPECT_EQ(scenes.current_name(), "");
  EXPECT_EQ(scenes.pending_name(), "flair");
  frame(0);
  EXPECT_EQ(scenes.current_name(), "flair");

  scenes.go_to("info_page", Slide::from_right);
  scenes.go_to("index_menu2", Slide::from_right);
  frame(33);
  EXPECT_EQ(scenes.current_name(), "index_menu2");
  EXPECT_EQ(scenes.switch_count(), 2);
  EXPECT_EQ(builds["info_page"], 0);
  EXPECT_EQ(builds["index_menu2"], 1);
  EXPECT_FALSE(scenes.pending_name().has_value());
}

TEST_F(Scenes, TheOldScenesTimersNeverFireAfterTheSwitch) {
  scenes.go_to("flair");
  frame(0);
  run_to(250);
  EXPECT_EQ(log, (std::vector<std::string>{"tick flair", "tick flair"}));
  log.clear();
  scenes.go_to("index_menu2", Slide::from_left);
  frame(260);
  run_to(1000);
  for (const auto& line : log) EXPECT_EQ(line, "tick index_menu2");
  EXPECT_FALSE(log.empty());
}

TEST_F(Scenes, TheNewScreenSlidesInWhileTheOldPictureSlidesOut) {
  scenes.go_to("flair");
  frame(0);
  SceneScope* first = scenes.current();
  std::shared_ptr<Group> old_view = first->view_ptr();

  scenes.go_to("index_menu2", Slide::from_right);
  frame(100);
  auto new_view = scenes.current()->view_ptr();
  EXPECT_TRUE(scenes.sliding());
  EXPECT_FLOAT_EQ(new_view->x, kContentWidth);
  EXPECT_FLOAT_EQ(old_view->x, 0);
  EXPECT_EQ(shown(), (std::vector<std::string>{"flair", "index_menu2"}));  // new one on top

  frame(100 + SceneManager::kSlideMs / 2);
  EXPECT_FLOAT_EQ(new_view->x, kContentWidth / 2);
  EXPECT_FLOAT_EQ(old_view->x, -kContentWidth / 2);

  frame(100 + SceneManager::kSlideMs);
  EXPECT_FLOAT_EQ(new_view->x, 0);
  EXPECT_FALSE(scenes.sliding());
  EXPECT_EQ(shown(), (std::vector<std::string>{"index_menu2"}));

  // Back from the left: the old picture leaves to the right. From the top: downwards.
  scenes.go_to("flair", Slide::from_left);
  frame(600);
  EXPECT_FLOAT_EQ(scenes.current()->view().x, -kContentWidth);
  frame(600 + SceneManager::kSlideMs / 4);
  EXPECT_FLOAT_EQ(new_view->x, kContentWidth / 4);
  scenes.go_to("info_page", Slide::from_top);
  frame(733);  // a switch during a slide finishes the old slide at once
  EXPECT_EQ(shown(), (std::vector<std::string>{"flair", "info_page"}));
  EXPECT_FLOAT_EQ(scenes.current()->view().y, -kContentHeight);
}

TEST_F(Scenes, ScreensAreBuiltAfreshAndUnknownNamesGiveAnEmptyScreen) {
  scenes.go_to("flair");
  frame(0);
  scenes.go_to("index_menu2");
  frame(33);
  EXPECT_FALSE(scenes.sliding());  // no slide: swapped at once
  EXPECT_EQ(shown(), (std::vector<std::string>{"index_menu2"}));
  scenes.go_to("flair");
  frame(66);
  EXPECT_EQ(builds["flair"], 2);

  scenes.go_to("web_view_load", Slide::from_right);
  frame(99);
  EXPECT_EQ(scenes.current_name(), "web_view_load");
  EXPECT_TRUE(scenes.current()->view().children().empty());
  EXPECT_FALSE(scenes.has_scene("web_view_load"));
  EXPECT_EQ(scenes.switch_count(), 4);
}

TEST_F(Scenes, ABuilderMayAskForTheNextSwitchAtOnce) {
  scenes.register_scene("new_index", [this](SceneScope& scope) {
    scope.transitions().to(scope.view_ptr(), Props{.alpha = 0.5f}, 100);
    scenes.go_to("flair", Slide::from_right);
  });
  scenes.go_to("new_index");
  frame(0);
  EXPECT_EQ(scenes.current_name(), "new_index");
  EXPECT_EQ(scenes.pending_name(), "flair");
  frame(33);
  EXPECT_EQ(scenes.current_name(), "flair");
  EXPECT_EQ(scenes.switch_count(), 2);
}

// A screen that leaves stops its own timers and transitions at once: a timer due in
// the same frame, before the switch is carried out, does not fire.
TEST_F(Scenes, LeavingStopsTheScreensTimersAndTransitionsBeforeTheSwitch) {
  scenes.go_to("flair");
  frame(0);
  SceneScope& flair = *scenes.current();
  auto faded = std::make_shared<RectNode>();
  flair.view().insert(faded);
  flair.transitions().to(faded, Props{.alpha = 0.0f}, 1000);
  const TimerId late = flair.timers().after(50, [this] { log.push_back("late"); });

  clock.advance_to(66);
  flair.leave("index_menu2", Slide::from_right);
  EXPECT_FALSE(flair.timers().pending(late));
  EXPECT_EQ(flair.transitions().count(), 0u);
  EXPECT_EQ(scenes.pending_name(), "index_menu2");
  const float alpha = faded->alpha;
  frame(66);
  EXPECT_EQ(scenes.current_name(), "index_menu2");
  EXPECT_EQ(faded->alpha, alpha);
  EXPECT_TRUE(log.empty()) << "nothing of the left screen ran";
}

// A screen's exit steps run once, whichever way it ends: by leaving, by a switch asked
// of the manager (before the next screen is built), or when its scope goes.
TEST_F(Scenes, ExitStepsRunOnceBeforeTheNextScreenIsBuilt) {
  // Shared with the steps, as the last screen's steps run when the manager goes.
  auto steps = std::make_shared<std::vector<std::string>>();
  for (const char* name : {"page1st", "quespage"}) {
    scenes.register_scene(name, [steps, name](SceneScope& scope) {
      steps->push_back(std::string("build ") + name);
      scope.on_exit([steps, name] { steps->push_back(std::string("exit ") + name); });
    });
  }

  scenes.go_to("page1st");
  frame(0);
  scenes.current()->leave("quespage", Slide::from_right);
  EXPECT_EQ(*steps, (std::vector<std::string>{"build page1st", "exit page1st"}));
  frame(33);
  scenes.go_to("page1st");
  frame(66);
  EXPECT_EQ(*steps, (std::vector<std::string>{"build page1st", "exit page1st", "build quespage",
                                              "exit quespage", "build page1st"}));
  steps->clear();
  {
    SceneManager gone{clock};
    gone.register_scene("page1st", [steps](SceneScope& scope) {
      scope.on_exit([steps] { steps->push_back("exit with its scope"); });
    });
    gone.go_to("page1st");
    gone.apply_pending();
  }
  EXPECT_EQ(*steps, std::vector<std::string>{"exit with its scope"});
}

// The handle outlives its screen: it says shown while the screen is the current one and
// has not asked to leave, and gives its scope only then.
TEST_F(Scenes, AShownHandleHoldsOnlyWhileItsScreenIsTheCurrentOne) {
  scenes.go_to("flair");
  frame(0);
  const ShownScene flair = scenes.current()->shown();
  EXPECT_TRUE(flair.still_shown());
  EXPECT_EQ(flair.scope(), scenes.current());

  // Another screen's switch request leaves the handle shown until the switch is made.
  scenes.go_to("info_page");
  EXPECT_TRUE(flair.still_shown());
  frame(33);
  EXPECT_FALSE(flair.still_shown());
  EXPECT_EQ(flair.scope(), nullptr);

  // The same name built afresh is another screen.
  scenes.go_to("flair");
  frame(66);
  EXPECT_FALSE(flair.still_shown());

  // A screen that has asked to leave is no longer shown, though still current.
  const ShownScene again = scenes.current()->shown();
  scenes.current()->leave("index_menu2");
  EXPECT_EQ(scenes.current_name(), "flair");
  EXPECT_FALSE(again.still_shown());
}

#ifndef NDEBUG
// A debug build stops where a seam's precondition breaks, instead of going on with a
// state that no longer holds together.
class ScenesDeathTest : public Scenes {
 protected:
  ScenesDeathTest() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The incoming screen's view taken out of the scene group mid-slide ends its slide
// without the step that takes the outgoing picture away: left alone, the old picture
// would stay on screen and the manager would say it is sliding for good.
TEST_F(ScenesDeathTest, AnOutgoingPictureWithNoSlideLeftStopsADebugBuild) {
  scenes.go_to("flair");
  frame(0);
  scenes.go_to("index_menu2", Slide::from_right);
  frame(33);
  scenes.current()->view().remove_self();
  EXPECT_DEATH(run_to(33 + 2 * SceneManager::kSlideMs),
               "broken precondition: the outgoing picture is kept only while a slide runs");
}
#endif

}  // namespace
}  // namespace px
