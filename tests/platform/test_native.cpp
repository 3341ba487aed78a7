/*
 * Tests alerts, the activity indicator and address opening on a bare Native, then touches, slides
 * and the clock on a whole Platform. The first fixture calls Native directly and reads its overlay
 * tree back; the second queues touches and keys and runs frames by hand, since queued input needs
 * a frame to be delivered. Handlers write to the fixture's log, so one comparison covers what ran,
 * what did not and in which order. Time is just the number a test passes to a frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/native.h"
#include "platform/platform.h"
#include "tests/support/recording_canvas.h"
#include "tests/support/silent_audio.h"
#include "tests/support/temp_dir.h"

namespace px {
namespace {

// Walks depth first, a node's own label before its children's, so the result follows the order of
// the tree: title, message, then the buttons from first to last.
std::vector<std::string> texts_in(const Node& node) {
  std::vector<std::string> out;
  if (auto t = node.text_label()) out.push_back(*t);
  if (const auto* kids = node.child_list())
    for (const auto& k : *kids) {
      auto more = texts_in(*k);
      out.insert(out.end(), more.begin(), more.end());
    }
  return out;
}

// Searches depth first below the node, whose own name is not compared, and returns the first match
// or null. The shared pointer keeps the node alive even if the tree drops it.
std::shared_ptr<Node> find_named(const Node& node, const std::string& name) {
  if (const auto* kids = node.child_list())
    for (const auto& k : *kids) {
      if (k->name == name) return k;
      if (auto found = find_named(*k, name)) return found;
    }
  return nullptr;
}

// Uses world coordinates, as queued touches do: a box at 10, 20 of size 80 by 40 gives 50, 40.
Vec2 centre(const Node& n) {
  Box b = n.world_bounds();
  return {b.x + b.w / 2, b.y + b.h / 2};
}

// Needs no frame loop, as alerts open and close by direct calls. The declaration order matters:
// the folder comes before files, files and metrics before nodes, and nodes before native, since
// each constructor is given the earlier ones.
class NativeAlerts : public ::testing::Test {
 protected:
  NativeAlerts() : files(FolderRoots{dir.path(), dir.path(), dir.path()}), nodes(files, metrics) {}
  test::TempDir dir;
  Files files;
  test::FileMetrics metrics;
  NodeFactory nodes;
  Native native{nodes};
  std::vector<std::string> log;
};

// Buttons count from 1. With a single button, 2 and 0 are refused and the alert stays open; 1
// closes it, passes 1 to its callback and brings up the next alert without a frame in between.
TEST_F(NativeAlerts, AlertsQueueAndEachDismissalReportsItsButton) {
  EXPECT_EQ(native.open_alert(), nullptr);
  EXPECT_FALSE(native.press_alert_button(1));
  native.show_alert({"Pondrix", "No internet connection found", {"OK"}},
                    [&](int n) { log.push_back("first " + std::to_string(n)); });
  native.show_alert({"Second", "Two buttons", {"Yes", "No"}},
                    [&](int n) { log.push_back("second " + std::to_string(n)); });
  ASSERT_NE(native.open_alert(), nullptr);
  EXPECT_EQ(native.open_alert()->title, "Pondrix");
  EXPECT_EQ(texts_in(native.overlay()),
            (std::vector<std::string>{"Pondrix", "No internet connection found", "OK"}));

  EXPECT_FALSE(native.press_alert_button(2));
  EXPECT_FALSE(native.press_alert_button(0));
  EXPECT_TRUE(native.press_alert_button(1));
  EXPECT_EQ(native.open_alert()->title, "Second");
  EXPECT_EQ(texts_in(native.overlay()),
            (std::vector<std::string>{"Second", "Two buttons", "Yes", "No"}));
  EXPECT_TRUE(native.press_alert_button(2));
  EXPECT_EQ(native.open_alert(), nullptr);
  EXPECT_TRUE(native.overlay().children().empty());
  EXPECT_EQ(log, (std::vector<std::string>{"first 1", "second 2"}));
}

// A's callback asks for C while B is already waiting, so the order is A, B, C: an alert shown by a
// callback must not jump the queue.
TEST_F(NativeAlerts, AnAlertShownFromADismissalWaitsBehindTheQueue) {
  native.show_alert({"A", "", {"OK"}}, [&](int) { native.show_alert({"C", "", {"OK"}}); });
  native.show_alert({"B", "", {"OK"}});
  native.press_alert_button(1);
  EXPECT_EQ(native.open_alert()->title, "B");
  native.press_alert_button(1);
  EXPECT_EQ(native.open_alert()->title, "C");
}

TEST_F(NativeAlerts, TheActivityIndicatorSpinsInTheOverlayWhileOn) {
  native.set_activity_indicator(true);
  EXPECT_TRUE(native.activity_indicator());
  auto spinner = find_named(native.overlay(), "activity_indicator");
  ASSERT_TRUE(spinner);
  auto dots = find_named(*spinner, "dots");
  ASSERT_TRUE(dots);
  native.step(0);
  float first = dots->child_list()->front()->alpha;
  // The two times must fall at different points of the dot's cycle, or its alpha would be equal
  // although it spins.
  native.step(300);
  EXPECT_NE(dots->child_list()->front()->alpha, first);

  test::RecordingCanvas canvas;
  native.overlay().draw(canvas, {}, 1);
  EXPECT_GT(canvas.draw_calls(), 0);
  native.set_activity_indicator(false);
  EXPECT_FALSE(find_named(native.overlay(), "activity_indicator"));
}

TEST_F(NativeAlerts, OpeningAnAddressGoesToTheHandler) {
  native.open_url("https://example.org/");  // no handler: nothing happens
  native.open_url_handler = [&](const std::string& url) { log.push_back(url); };
  native.open_url("https://example.org/contest");
  EXPECT_EQ(log, (std::vector<std::string>{"https://example.org/contest"}));
}

// Runs the whole loop with one page whose rect fills the screen. The metrics and audio are
// declared before the platform because its constructor takes them; the handlers may use the later
// members, as they run only once all are built.
class PlatformLoop : public ::testing::Test {
 protected:
  PlatformLoop()
      : platform(PlatformConfig{{dir / "res", dir / "docs", dir / "tmp"}, {}, {}}, metrics, audio) {
    platform.scenes().register_scene("page", [this](SceneScope& scope) {
      auto back = platform.nodes().rect(kContentWidth, kContentHeight, {});
      back->anchorX = back->anchorY = 0;
      back->on_tap = [this] {
        log.push_back("scene tap");
        return true;
      };
      // Logs only the began phase, so a tap leaves exactly two lines, touch then tap. Returning
      // true here does not keep on_tap from being called.
      back->on_touch = [this](const TouchEvent& e) {
        if (e.phase == TouchPhase::began) log.push_back("scene touch");
        return true;
      };
      scope.view().insert(back);
    });
    platform.scenes().go_to("page");
    step();
  }
  void step() {
    t += 1000 / kFramesPerSecond;
    platform.frame(t, &canvas);
  }
  void tap(Vec2 at) {
    platform.queue_touch({TouchPhase::began, at, at, 1});
    platform.queue_touch({TouchPhase::ended, at, at, 1});
    step();
  }

  test::TempDir dir;
  test::FileMetrics metrics;
  test::SilentAudio audio;
  Platform platform;
  test::RecordingCanvas canvas;
  int64_t t = 0;
  std::vector<std::string> log;
};

TEST_F(PlatformLoop, AnOpenAlertKeepsTouchesFromTheSceneAndItsButtonDismissesIt) {
  tap({100, 100});
  EXPECT_EQ(log, (std::vector<std::string>{"scene touch", "scene tap"}));
  log.clear();

  platform.native().show_alert({"Pondrix", "No internet connection found", {"OK", "Retry"}},
                               [this](int n) { log.push_back("dismissed " + std::to_string(n)); });
  step();
  // Neither point is on a button: the alert swallows both taps and stays open, so neither the
  // scene nor the callback logs anything.
  tap({100, 100});
  tap({384, 100});
  EXPECT_TRUE(log.empty());

  auto retry = find_named(platform.native().overlay(), "alert_button_2");
  ASSERT_TRUE(retry);
  tap(centre(*retry));
  EXPECT_EQ(log, (std::vector<std::string>{"dismissed 2"}));
  EXPECT_EQ(platform.native().open_alert(), nullptr);

  log.clear();
  tap({100, 100});
  EXPECT_EQ(log, (std::vector<std::string>{"scene touch", "scene tap"}));
}

// During a slide the incoming screen takes the touches where its controls will rest;
// the outgoing picture, whose scope has ended, takes none.
TEST_F(PlatformLoop, TouchesDuringASlideGoToTheIncomingScreenAtRest) {
  platform.scenes().register_scene("next", [this](SceneScope& scope) {
    auto corner = platform.nodes().rect(100, 100, {});
    // With both anchors at 0 the rect rests between 0, 0 and 100, 100, so 50, 50 hits it and 300,
    // 300 misses, although the slide still draws it elsewhere.
    corner->anchorX = corner->anchorY = 0;
    corner->on_tap = [this] {
      log.push_back("next tap");
      return true;
    };
    scope.view().insert(corner);
  });
  for (Slide slide : {Slide::from_bottom, Slide::from_right}) {
    log.clear();
    platform.scenes().go_to("next", slide);
    step();
    ASSERT_TRUE(platform.scenes().sliding());
    tap({50, 50});
    tap({300, 300});  // nothing of the incoming screen rests there
    EXPECT_TRUE(platform.scenes().sliding());
    EXPECT_EQ(log, (std::vector<std::string>{"next tap"}));
    platform.scenes().go_to("page");
    step();
  }

  // A finger that went down on the old screen and lifts during the slide taps nothing.
  for (int i = 0; i < kFramesPerSecond && platform.busy(); i++) step();
  t += DoubleTapGuard::kWindowMs;  // a touch of its own, not the second of a double tap
  log.clear();
  // The down reaches the page, the next frame makes the switch, and the lift comes after it. Only
  // the down may be logged, as the page's on_tap must not run once its scope has ended.
  platform.queue_touch({TouchPhase::began, {300, 300}, {300, 300}, 1});
  step();
  platform.scenes().go_to("next", Slide::from_right);
  step();
  platform.queue_touch({TouchPhase::ended, {300, 300}, {300, 300}, 1});
  step();
  EXPECT_EQ(log, (std::vector<std::string>{"scene touch"}));
}

// A tap that switches the screen acts once: the second tap of a double tap, close by and
// soon after, is dropped; any other touch reaches the incoming screen as before.
TEST_F(PlatformLoop, TheSecondTapOfADoubleTapThatSwitchedTheScreenIsDropped) {
  // "door" leaves for "next" on any tap; "next" has its back button in its top-left
  // corner, centred where the first tap lands.
  platform.scenes().register_scene("door", [this](SceneScope& scope) {
    auto whole = platform.nodes().rect(kContentWidth, kContentHeight, {});
    whole->anchorX = whole->anchorY = 0;
    whole->on_tap = [&scope] {
      scope.leave("next", Slide::from_right);
      return true;
    };
    scope.view().insert(whole);
  });
  platform.scenes().register_scene("next", [this](SceneScope& scope) {
    auto corner = platform.nodes().rect(100, 100, {});
    // The back key finds its control by this name. The centre is 50, 50, where the first tap
    // lands, so the key's tap would be dropped if it were judged like a finger's.
    corner->name = "back_img23";
    corner->anchorX = corner->anchorY = 0;
    corner->on_touch = [this](const TouchEvent& e) {
      if (e.phase == TouchPhase::began) log.push_back("down");
      return true;
    };
    corner->on_tap = [this] {
      log.push_back("tap");
      return true;
    };
    scope.view().insert(corner);
  });
  constexpr Vec2 kFirst{50, 50};
  constexpr int64_t kFrameMs = 1000 / kFramesPerSecond;
  enum class Then { tap, tap_twice, drag, back_key, other_key_then_tap };
  struct Case {
    const char* what;
    const char* first_on;  // the screen the first tap lands on
    Then then;
    Vec2 at;           // where the touch after the first tap lands
    int64_t after_ms;  // from the first tap's lift to that touch
    std::vector<std::string> next_takes;
  };
  // Each later touch lands inside the 100 by 100 corner, so an empty list means dropped, not
  // missed. From 50, 50 the point 90, 50 is 40 away and is dropped, while 50, 95 is 45 away and
  // gets through. In time, 500 ms is still inside the window and 533 is out. Of two more taps, the
  // last comes 200 ms after the first and is dropped too.
  const Case cases[] = {
      {"a tap at the same place 100 ms later", "door", Then::tap, kFirst, 100, {}},
      {"a tap 40 away at the end of the window", "door", Then::tap, {90, 50}, 500, {}},
      {"two more taps, 100 ms apart", "door", Then::tap_twice, kFirst, 100, {}},
      {"a tap more than 40 away", "door", Then::tap, {50, 95}, 100, {"down", "tap"}},
      {"a tap after the window", "door", Then::tap, kFirst, 533, {"down", "tap"}},
      {"a tap after one that switched nothing",
       "next",
       Then::tap,
       kFirst,
       100,
       {"down", "tap", "down", "tap"}},
      {"a drag from the same place", "door", Then::drag, kFirst, 100, {"down"}},
      {"the back key, on the back button there",
       "door",
       Then::back_key,
       kFirst,
       100,
       {"down", "tap"}},
      {"a tap after a key", "door", Then::other_key_then_tap, kFirst, 100, {"down", "tap"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t += DoubleTapGuard::kWindowMs;  // clear of the case before
    platform.scenes().go_to(c.first_on);
    step();
    log.clear();
    tap(kFirst);
    t += c.after_ms - kFrameMs;  // the next frame runs after_ms after the lift
    switch (c.then) {
      case Then::tap:
        tap(c.at);
        break;
      case Then::tap_twice:
        tap(c.at);
        t += c.after_ms - kFrameMs;
        tap(c.at);
        break;
      case Then::drag:
        platform.queue_touch({TouchPhase::began, c.at, c.at, 1});
        step();
        // This move is 30 away, still as near as a dropped tap may be; the next, 200 away, is not.
        // The down must arrive once, and no tap may follow it.
        platform.queue_touch({TouchPhase::moved, {c.at.x + 30, c.at.y}, c.at, 1});
        step();
        platform.queue_touch({TouchPhase::moved, {c.at.x + 200, c.at.y}, c.at, 1});
        platform.queue_touch({TouchPhase::ended, {c.at.x + 200, c.at.y}, c.at, 1});
        step();
        break;
      case Then::back_key:
        platform.queue_key(KeyCommand::back);
        step();  // the key's tap is queued, then delivered on the next frame
        step();
        break;
      case Then::other_key_then_tap:
        platform.queue_key(KeyCommand::sound);  // "next" has no sound toggle
        step();
        // One frame after the key, this tap is still near and early enough to be dropped, yet it
        // gets through because a key came in between.
        tap(c.at);
        break;
    }
    for (int i = 0; i < kFramesPerSecond && platform.busy(); i++) step();
    EXPECT_EQ(platform.scenes().current_name(), "next");
    EXPECT_EQ(log, c.next_takes);
  }
}

TEST_F(PlatformLoop, AfterASlideTouchesArriveAndTheFrameDrawsSceneThenOverlay) {
  platform.scenes().go_to("page", Slide::from_bottom);
  EXPECT_TRUE(platform.busy());
  step();
  EXPECT_TRUE(platform.scenes().sliding());
  // Runs at most one second of frames, so a slide that never ended would fail the next check
  // instead of hanging the test.
  for (int i = 0; i < kFramesPerSecond && platform.busy(); i++) step();
  EXPECT_FALSE(platform.busy());
  tap({100, 100});
  EXPECT_EQ(log, (std::vector<std::string>{"scene touch", "scene tap"}));

  platform.native().set_activity_indicator(true);
  canvas.clear();
  step();
  ASSERT_FALSE(canvas.calls().empty());
  EXPECT_FLOAT_EQ(canvas.calls().front().box.w, kContentWidth);  // the scene first
  EXPECT_EQ(canvas.calls().back().text, "\u25CF");               // a spinner dot last
}

TEST_F(PlatformLoop, TheClockNeverRunsBackwards) {
  std::vector<int64_t> fired;
  platform.app_timers().after(100, [&] { fired.push_back(platform.now_ms()); });
  // A null canvas runs the frame without drawing. The timer fires here and reads 200, the frame's
  // time and not its own due time; the frame at 50 then leaves the clock at 200 and fires nothing
  // more.
  platform.frame(200, nullptr);
  platform.frame(50, nullptr);
  EXPECT_EQ(platform.now_ms(), 200);
  EXPECT_EQ(fired, (std::vector<int64_t>{200}));
}

}  // namespace
}  // namespace px
