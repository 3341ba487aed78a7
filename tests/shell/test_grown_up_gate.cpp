// The grown-ups' gate over a screen of its own: what it asks, what passes it (the right
// sum held for three seconds) and what does not (a child's taps, a short hold, a wrong
// answer, a finger that slides off, "Not now"), and that the screen beneath is as the child
// left it whatever the outcome.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/double_tap_guard.h"
#include "shell/grown_up_gate.h"
#include "shell/grown_up_task.h"
#include "tests/support/app_harness.h"
#include "tests/support/grown_up_gate_steps.h"

namespace pondrix::test {
namespace {

TEST(GrownUpTasks, ASeedGivesTheSameTasksAndEachTaskCarriesIntoTheTens) {
  GrownUpTasks first(7), again(7), other(8);
  std::set<int> answers;
  int same_as_other = 0;
  for (int k = 0; k < 500; ++k) {
    const GrownUpTask task = first.next();
    EXPECT_EQ(again.next(), task);
    same_as_other += other.next() == task;
    EXPECT_GE(task.first, 11);
    EXPECT_LE(task.first, 39);
    EXPECT_NE(task.first % 10, 0);
    EXPECT_GE(task.second, 3);
    EXPECT_LE(task.second, 9);
    EXPECT_GE(task.first % 10 + task.second, 10) << task.first << " + " << task.second;
    answers.insert(task.answer());
  }
  EXPECT_LT(same_as_other, 50) << "another seed, other tasks";
  EXPECT_GE(answers.size(), 25u) << "the answers are spread, not a few a child could learn";
}

class GrownUpGate : public ::testing::Test {
 protected:
  GrownUpGate() : h(options()) {
    h.go("probe");
    h.take_audio_events();
  }

  HarnessOptions options() {
    Settings settings = Settings::from_build();
    settings.gate_seed = 42;
    return {.scenes =
                [this](App& app) {
                  app.platform.scenes().register_scene(
                      "probe", [this, &app](px::SceneScope& scene) {
                        auto beneath = app.platform.nodes().rect(
                            px::kContentWidth, px::kContentHeight, px::Color{200, 200, 200, 255});
                        beneath->name = "beneath";
                        beneath->anchorX = beneath->anchorY = 0;
                        beneath->on_tap = [this] {
                          ++taps_beneath;
                          return true;
                        };
                        scene.view().insert(beneath);
                        open = [this, &app, &scene] {
                          open_grown_up_gate(app, scene, [this] { ++passed; });
                        };
                      });
                },
            .settings = settings};
  }

  // A closed gate goes in the frame after the touch that closed it.
  bool gate_shown() {
    h.advance(40);
    return h.find_name("grown_up_gate") != nullptr;
  }

  std::function<void()> open;
  int passed = 0;
  int taps_beneath = 0;
  AppHarness h;
};

TEST_F(GrownUpGate, ItAsksASumSaysAskAGrownUpAndTheRightAnswerHeldLetsThrough) {
  open();
  ASSERT_TRUE(gate_shown());
  EXPECT_EQ(h.find_name("gate_title")->text_label(), "Ask a grown-up");
  const auto answer = grown_up_answer(h);
  ASSERT_TRUE(answer);
  std::vector<std::string> heard;
  for (const auto& event : h.take_audio_events())
    if (event.path == kAskAGrownUpVoice) heard.push_back(event.event);
  EXPECT_EQ(heard, (std::vector<std::string>{"load", "play"})) << "said aloud, for a pre-reader";

  ASSERT_TRUE(answer_grown_up_gate(h, std::to_string(*answer), kGateHoldMs + 100));
  EXPECT_EQ(passed, 1);
  EXPECT_FALSE(gate_shown());
  EXPECT_EQ(taps_beneath, 0);
  EXPECT_TRUE(h.find_name("beneath"));
}

// The parent is let through when the finger lifts from a whole hold (a browser opens a page
// only from a lift); a touch the system takes away passes nothing.
TEST_F(GrownUpGate, ThePassComesWithTheLiftOfAWholeHold) {
  for (const bool lifted : {false, true}) {
    SCOPED_TRACE(lifted ? "lifted" : "cancelled");
    open();
    const std::string answer = std::to_string(grown_up_answer(h).value_or(0));
    for (char digit : answer) ASSERT_TRUE(h.tap_name(std::string("gate_key") + digit));
    const px::Box hold = h.find_name("gate_hold")->world_bounds();
    const px::Vec2 at{hold.x + hold.w / 2, hold.y + hold.h / 2};
    h.platform().queue_touch({px::TouchPhase::began, at, at, 1});
    h.advance(kGateHoldMs + 500);
    EXPECT_EQ(passed, 0) << "not while the finger is down";
    EXPECT_FLOAT_EQ(h.find_name("gate_hold_fill")->width, hold.w) << "the bar is full";
    h.platform().queue_touch(
        {lifted ? px::TouchPhase::ended : px::TouchPhase::cancelled, at, at, 1});
    h.advance(100);
    EXPECT_EQ(passed, lifted ? 1 : 0);
    EXPECT_EQ(gate_shown(), !lifted);
    if (!lifted) {
      EXPECT_FLOAT_EQ(h.find_name("gate_hold_fill")->width, 0) << "the hold starts again";
      ASSERT_TRUE(h.tap_name("gate_no"));
    }
  }
}

// What a child does that must not pass it: each from a freshly opened gate.
TEST_F(GrownUpGate, AChildsTapsAndGuessesDoNotPassIt) {
  struct Try {
    const char* what;
    std::function<void(int answer)> act;
    bool gate_stays;  // else it closed, as "no"
  };
  const Try tries[] = {
      {"taps on the hold button",
       [this](int) {
         for (int k = 0; k < 10; ++k) h.tap_name("gate_hold");
       },
       true},
      {"the right answer, held a moment too short",
       [this](int answer) { answer_grown_up_gate(h, std::to_string(answer), kGateHoldMs - 300); },
       true},
      {"short holds one after another",
       [this](int answer) {
         answer_grown_up_gate(h, std::to_string(answer), 1500);
         h.hold_name("gate_hold", 1500);
       },
       true},
      {"held without an answer", [this](int) { h.hold_name("gate_hold", 4000); }, false},
      {"a wrong answer held",
       [this](int answer) {
         answer_grown_up_gate(h, std::to_string(answer + 1), kGateHoldMs + 100);
       },
       false},
      {"every key pressed, then held",
       [this](int) {
         for (int digit = 0; digit <= 9; ++digit) h.tap_name("gate_key" + std::to_string(digit));
         h.hold_name("gate_hold", kGateHoldMs + 100);
       },
       false},
      {"the right answer with the finger sliding off",
       [this](int answer) {
         for (char digit : std::to_string(answer)) h.tap_name(std::string("gate_key") + digit);
         const px::Box hold = h.find_name("gate_hold")->world_bounds();
         h.drag(hold.x + hold.w / 2, hold.y + hold.h / 2, hold.x + hold.w / 2, hold.y - 60,
                kGateHoldMs + 500);
       },
       true},
      {"taps all over the screen",
       [this](int) {
         for (float y = 20; y < 1024; y += 90)
           for (float x = 20; x < 768; x += 150)
             if (y < 820 || y > 890) h.tap(x, y);  // all but "Not now"
       },
       true},
  };
  for (const Try& attempt : tries) {
    SCOPED_TRACE(attempt.what);
    open();
    const auto answer = grown_up_answer(h);
    ASSERT_TRUE(answer);
    attempt.act(*answer);
    h.advance(500);
    EXPECT_EQ(passed, 0);
    EXPECT_EQ(gate_shown(), attempt.gate_stays);
    EXPECT_EQ(taps_beneath, 0) << "nothing beneath the gate is reached";
    if (gate_shown()) {
      ASSERT_TRUE(h.tap_name("gate_no"));
    }
    EXPECT_FALSE(gate_shown());
  }
}

TEST_F(GrownUpGate, NotNowClosesItQuietlyAndLeavesTheScreenAsItWas) {
  open();
  ASSERT_TRUE(h.tap_name("gate_key3"));
  EXPECT_EQ(h.find_name("gate_answer")->text_label(), "3");
  ASSERT_TRUE(h.tap_name("gate_erase"));
  EXPECT_EQ(h.find_name("gate_answer")->text_label(), "?");
  h.take_audio_events();
  ASSERT_TRUE(h.tap_name("gate_no"));

  EXPECT_FALSE(gate_shown());
  EXPECT_EQ(passed, 0);
  EXPECT_EQ(h.scene(), "probe");
  std::vector<std::string> heard;
  for (const auto& event : h.take_audio_events())
    if (event.path == kAskAGrownUpVoice) heard.push_back(event.event);
  EXPECT_EQ(heard, std::vector<std::string>{"stop"}) << "the prompt ends with the gate";
  h.advance(500);
  h.tap(384, 500);
  EXPECT_EQ(taps_beneath, 1) << "the screen beneath takes taps again";
}

// Opened again, the gate asks another sum; a second tap on a link while it is open opens
// no second gate.
TEST_F(GrownUpGate, EachOpeningAsksAnewAndOnlyOneIsOpenAtATime) {
  std::set<std::string> asked;
  for (int k = 0; k < 5; ++k) {
    open();
    open();
    int gates = 0;
    for (const TreeEntry& entry : h.tree()) gates += entry.name == "grown_up_gate";
    EXPECT_EQ(gates, 1);
    asked.insert(h.find_name("gate_question")->text_label().value_or(""));
    ASSERT_TRUE(h.tap_name("gate_no"));
    // A tap of its own on the next gate's "Not now", not the rest of a double tap.
    h.advance(px::DoubleTapGuard::kWindowMs);
  }
  EXPECT_GE(asked.size(), 4u);
}

// The seed setting makes the tasks the same on every run, for tests and driver scripts.
TEST(GrownUpGateSeed, TheSameSeedAsksTheSameSumsInEveryRun) {
  std::vector<std::string> runs[2];
  for (auto& asked : runs) {
    Settings settings = Settings::from_build();
    settings.gate_seed = 2024;
    px::SceneScope* probe = nullptr;
    AppHarness h({.scenes =
                      [&probe](App& app) {
                        app.platform.scenes().register_scene(
                            "probe", [&probe](px::SceneScope& scene) { probe = &scene; });
                      },
                  .settings = settings});
    h.go("probe");
    for (int k = 0; k < 3; ++k) {
      open_grown_up_gate(h.app(), *probe, [] {});
      asked.push_back(h.find_name("gate_question")->text_label().value_or(""));
      h.tap_name("gate_no");
    }
  }
  EXPECT_EQ(runs[0], runs[1]);
}

}  // namespace
}  // namespace pondrix::test
