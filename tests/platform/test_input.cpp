/*
 * Feeds made-up touches through InputDispatcher into small node trees and checks which handlers
 * run and in what order. Handlers write to a shared log that grows until a test clears it, so
 * later expectations may include earlier entries. Nodes go under one layer, where a node inserted
 * later lies above those before it. A finger's touch has to begin, move and then end or be
 * cancelled in that order, because the dispatcher remembers who holds it between calls. Scroll
 * views and swipe detection are tested on top of the same helpers.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "platform/input_dispatcher.h"
#include "platform/nodes.h"
#include "platform/swipe_detector.h"
#include "tests/support/recording_canvas.h"
#include "tests/support/temp_dir.h"

namespace px {
namespace {

class Input : public ::testing::Test {
 protected:
  // All three folder roots are the one temporary directory, so the pictures written here are found
  // whichever root a node names.
  Input() : files(FolderRoots{dir.path(), dir.path(), dir.path()}), nodes(files, metrics) {
    test::write_png((dir / "up.png").string(), 10, 10);
    test::write_png((dir / "down.png").string(), 10, 10);
  }

  // With both anchors at 0, x and y give the top left corner, and the area covers x to x + w and y
  // to y + h. The caller still has to insert it into the layer.
  std::shared_ptr<RectNode> area(float x, float y, float w, float h) {
    auto r = nodes.rect(w, h, {});
    r->anchorX = r->anchorY = 0;
    r->x = x;
    r->y = y;
    return r;
  }
  // The start position is left empty and the finger is always 1. The dispatcher fills in the start
  // for the handlers, as a later test checks.
  void touch(TouchPhase phase, float x, float y) {
    input.dispatch(TouchEvent{phase, {x, y}, {}, 1}, {layer.get()});
  }
  void tap(float x, float y) {
    touch(TouchPhase::began, x, y);
    touch(TouchPhase::ended, x, y);
  }
  // Splits the way into equal steps and lifts at the point of the last move. From x 50 to 450 in 8
  // steps the moves are at 100, 150 and so on up to 450, which makes 10 events with the first and
  // the last.
  void drag(Vec2 from, Vec2 to, int steps = 8) {
    touch(TouchPhase::began, from.x, from.y);
    for (int i = 1; i <= steps; i++) {
      float t = static_cast<float>(i) / static_cast<float>(steps);
      touch(TouchPhase::moved, from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
    }
    touch(TouchPhase::ended, to.x, to.y);
  }

  // Members are built in this order: files needs dir, and nodes needs files and metrics, so dir
  // stays first.
  test::TempDir dir;
  Files files;
  test::FileMetrics metrics;
  NodeFactory nodes;
  InputDispatcher input;
  std::shared_ptr<Group> layer = Group::create("layer");
  std::vector<std::string> log;
};

TEST_F(Input, AFingerThatLeavesAButtonAndLiftsOutsideDoesNotPressIt) {
  auto button =
      nodes.button({{Root::resources, "up.png"}, {Root::resources, "down.png"}, 100, 100, "", {}});
  button->anchorX = button->anchorY = 0;
  layer->insert(button);
  button->on_press = [&] { log.push_back("press"); };
  button->on_release = [&] { log.push_back("release"); };

  touch(TouchPhase::began, 50, 50);
  EXPECT_TRUE(button->is_pressed());
  EXPECT_EQ(button->image_label(), "down.png");
  touch(TouchPhase::moved, 300, 50);
  EXPECT_FALSE(button->is_pressed());
  EXPECT_EQ(button->image_label(), "up.png");
  // Coming back inside shows the button pressed again but does not call on_press a second time, as
  // the log below confirms.
  touch(TouchPhase::moved, 60, 60);
  EXPECT_TRUE(button->is_pressed());
  touch(TouchPhase::moved, 300, 300);
  touch(TouchPhase::ended, 300, 300);
  EXPECT_FALSE(button->is_pressed());
  EXPECT_EQ(log, (std::vector<std::string>{"press"}));

  tap(50, 50);
  // The first "press" is left from the touch above; only the last two entries belong to this tap.
  EXPECT_EQ(log, (std::vector<std::string>{"press", "press", "release"}));
}

TEST_F(Input, TheNodeThatClaimsTheTouchKeepsItWhereverTheFingerGoes) {
  // Covers the whole area and is inserted first, so it would get any touch that the nodes above it
  // let through.
  auto below = area(0, 0, 768, 1024);
  below->on_touch = [&](const TouchEvent&) {
    log.push_back("below");
    return true;
  };
  auto left = area(0, 0, 100, 100);
  std::vector<TouchPhase> phases;
  left->on_touch = [&](const TouchEvent& e) {
    phases.push_back(e.phase);
    // The events were sent with an empty start, so this 50 comes from the dispatcher and stays the
    // same while the finger moves.
    EXPECT_FLOAT_EQ(e.start.x, 50);
    return true;
  };
  auto right = area(400, 0, 100, 100);
  right->on_touch = [&](const TouchEvent&) {
    log.push_back("right");
    return true;
  };
  layer->insert(below);
  layer->insert(left);
  layer->insert(right);

  // The finger ends at x 450, inside right, but left claimed the touch when it began and hears all
  // ten events.
  drag({50, 50}, {450, 50});
  EXPECT_EQ(phases, (std::vector<TouchPhase>{
                        TouchPhase::began, TouchPhase::moved, TouchPhase::moved, TouchPhase::moved,
                        TouchPhase::moved, TouchPhase::moved, TouchPhase::moved, TouchPhase::moved,
                        TouchPhase::moved, TouchPhase::ended}));
  EXPECT_TRUE(log.empty());

  // A handler that does not claim lets the touch go to the node beneath.
  left->on_touch = [&](const TouchEvent&) { return false; };
  tap(50, 50);
  // Once left refuses the first event, the touch belongs to below, which hears both the beginning
  // and the end.
  EXPECT_EQ(log, (std::vector<std::string>{"below", "below"}));
}

TEST_F(Input, ASecondFingerIsIgnoredWhileTheFirstIsDown) {
  auto a = area(0, 0, 100, 100), b = area(200, 0, 100, 100);
  for (auto [node, tag] : {std::pair{a, "a"}, std::pair{b, "b"}}) {
    // The tag is copied by an init capture, because a structured binding cannot be captured by its
    // plain name before C++20.
    node->on_touch = [this, tag = std::string(tag)](const TouchEvent& e) {
      log.push_back(tag + (e.phase == TouchPhase::began ? " began" : " other"));
      return true;
    };
  }
  layer->insert(a);
  layer->insert(b);
  touch(TouchPhase::began, 50, 50);
  // Finger 2 lands on b, which is free, and is still ignored. Its lift must not end the touch that
  // a holds either.
  input.dispatch({TouchPhase::began, {250, 50}, {}, 2}, {layer.get()});
  input.dispatch({TouchPhase::ended, {250, 50}, {}, 2}, {layer.get()});
  touch(TouchPhase::ended, 50, 50);
  EXPECT_EQ(log, (std::vector<std::string>{"a began", "a other"}));
}

struct TapCase {
  const char* what;
  float alpha;
  bool visible;
  bool parent_visible;
  bool hit;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of TapCase. Without
// it a failing case would be printed as raw bytes.
void PrintTo(const TapCase& c, std::ostream* os) {
  *os << c.what;
}

class TapVisibility : public Input, public ::testing::WithParamInterface<TapCase> {};

TEST_P(TapVisibility, TapsReachOnlyShownNodesEvenWhenAlmostTransparent) {
  const TapCase& c = GetParam();
  auto holder = nodes.group();
  holder->isVisible = c.parent_visible;
  // Spans x 56 to 186 and y 849 to 919, so the tap at (121, 884) hits its centre.
  auto cloud = area(56, 849, 130, 70);
  cloud->alpha = c.alpha;
  cloud->isVisible = c.visible;
  int taps = 0;
  cloud->on_tap = [&] {
    taps++;
    return true;
  };
  holder->insert(cloud);
  layer->insert(holder);
  tap(121, 884);
  EXPECT_EQ(taps, c.hit ? 1 : 0) << c.what;
  // The hit list must agree with the tap, and it holds the cloud alone, not the group around it.
  EXPECT_EQ(InputDispatcher::hit_test({121, 884}, {layer.get()}).size(), c.hit ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, TapVisibility,
                         ::testing::Values(TapCase{"opaque", 1, true, true, true},
                                           TapCase{"alpha 0.01", 0.01f, true, true, true},
                                           TapCase{"alpha 0", 0, true, true, false},
                                           TapCase{"hidden", 1, false, true, false},
                                           TapCase{"hidden parent", 1, true, false, false}),
                         [](const auto& test) {
                           std::string name = test.param.what;
                           // Test names may hold only letters, digits and underscores: "alpha
                           // 0.01" becomes "alpha_0_01". The cast is needed because isalnum is
                           // undefined for negative char values.
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

TEST_F(Input, ATapGoesToTheTopmostTakerAndFallsThroughWhenRefused) {
  auto bottom = area(0, 0, 200, 200);
  auto top = area(50, 50, 100, 100);
  // Captured by reference, so the same handler first refuses and later takes the tap.
  bool top_takes = false;
  bottom->on_tap = [&] {
    log.push_back("bottom");
    return true;
  };
  top->on_tap = [&] {
    log.push_back("top");
    return top_takes;
  };
  layer->insert(bottom);
  layer->insert(top);

  tap(100, 100);
  EXPECT_EQ(log, (std::vector<std::string>{"top", "bottom"}));
  log.clear();
  top_takes = true;
  tap(100, 100);
  EXPECT_EQ(log, (std::vector<std::string>{"top"}));
  log.clear();
  // (20, 20) lies outside top, which starts at 50, so only bottom is asked.
  tap(20, 20);
  EXPECT_EQ(log, (std::vector<std::string>{"bottom"}));
}

// A node with a hit shape takes touches only inside it, in its own units (scaled here);
// elsewhere in its box they reach the nodes beneath, as its clear parts would.
TEST_F(Input, AHitShapeLetsTouchesOutsideItReachTheNodesBeneath) {
  auto bottom = area(0, 0, 300, 200);
  bottom->on_tap = [&] {
    log.push_back("bottom");
    return true;
  };
  auto top = area(50, 50, 100, 100);
  top->xScale = 2;  // 50 to 250 across
  // Local x is (screen x - 50) / 2. A tap at 99 gives 24.5 and is taken, 101 gives 25.5 and is
  // not, and 240 gives 95, still in the box but outside the shape.
  top->hit_shape = [](Vec2 local) { return local.x < 25; };
  top->on_tap = [&] {
    log.push_back("top");
    return true;
  };
  test::write_png((dir / "unknown.png").string(), 10, 10);
  auto picture = nodes.image("unknown.png", 40, 40);
  ASSERT_TRUE(picture);
  picture->x = picture->y = 20;
  // Without a known mask the picture lets the tap at (20, 20) through, and bottom takes it.
  picture->hit_shape = nodes.shown_shape(*picture);  // these metrics know no mask
  picture->on_tap = [&] {
    log.push_back("picture");
    return true;
  };
  layer->insert(bottom);
  layer->insert(top);
  layer->insert(picture);

  tap(99, 100);
  tap(101, 100);
  tap(240, 100);
  tap(20, 20);
  EXPECT_EQ(log, (std::vector<std::string>{"top", "bottom", "bottom", "bottom"}));
}

TEST_F(Input, ATapNeedsTheLiftNearTheDownPointAndOnTheSameNode) {
  auto a = area(0, 0, 100, 100), b = area(100, 0, 100, 100);
  a->on_tap = [&] {
    log.push_back("a");
    return true;
  };
  b->on_tap = [&] {
    log.push_back("b");
    return true;
  };
  layer->insert(a);
  layer->insert(b);

  // One unit over the slop is no longer a tap, while exactly the slop, tried below, still is.
  drag({20, 50}, {20 + InputDispatcher::kTapSlop + 1, 50});
  EXPECT_TRUE(log.empty());
  drag({95, 50}, {105, 50});  // within the slop, but the lift is on b
  EXPECT_TRUE(log.empty());
  drag({20, 50}, {20 + InputDispatcher::kTapSlop, 50});
  EXPECT_EQ(log, (std::vector<std::string>{"a"}));
  log.clear();

  touch(TouchPhase::began, 50, 50);
  // A cancelled touch gives no tap, even though the finger never moved.
  touch(TouchPhase::cancelled, 50, 50);
  EXPECT_TRUE(log.empty());
}

TEST_F(Input, NodesRemovedDuringDispatchAreLeftOut) {
  auto below = area(0, 0, 100, 100);
  auto above = area(0, 0, 100, 100);
  below->on_tap = [&] {
    log.push_back("below");
    return true;
  };
  above->on_tap = [&] {
    log.push_back("above");
    // The handler is running on a node that has just lost its last outside owner, so the
    // dispatcher must keep the node alive until the handler returns. Returning false would pass
    // the tap to below, but below has been removed and must not be called.
    layer->clear();  // drops the last references to both nodes
    return false;
  };
  auto weak_above = std::weak_ptr<Node>(above);
  layer->insert(below);
  layer->insert(above);
  // From here the layer alone owns both nodes; otherwise clear() would not free them.
  below.reset();
  above.reset();
  tap(50, 50);
  EXPECT_EQ(log, (std::vector<std::string>{"above"}));
  // The dispatcher must not hold on to the node once the touch is over.
  EXPECT_TRUE(weak_above.expired());

  auto grabber = area(0, 0, 100, 100);
  grabber->on_touch = [&](const TouchEvent& e) {
    log.push_back("touch");
    if (e.phase == TouchPhase::moved) layer->clear();
    return true;
  };
  layer->insert(grabber);
  grabber.reset();
  // Two steps send began, moved, moved and ended. The first move clears the layer, so the last two
  // events reach nobody and "touch" is logged twice.
  drag({50, 50}, {60, 50}, 2);
  EXPECT_EQ(log, (std::vector<std::string>{"above", "touch", "touch"}));
}

class ScrollInput : public Input {
 protected:
  ScrollInput() {
    // The view shows x 100 to 500 and y 100 to 600 on screen. Row i lies at screen y 100 + 100 * i
    // minus the scroll position, so at first only rows 0 to 4 are visible.
    view = nodes.scroll_view(400, 500, 0);
    view->anchorX = view->anchorY = 0;
    view->x = 100;
    view->y = 100;
    for (int i = 0; i < 10; i++) {
      auto row = area(0, static_cast<float>(i) * 100, 400, 100);
      row->on_tap = [this, i] {
        log.push_back("row" + std::to_string(i));
        return true;
      };
      view->content().insert(row);
    }
    // At (10, 10) in the content it covers x 110 to 210 and y 110 to 160 on screen. It is inserted
    // after the rows and so lies over row 0.
    button = nodes.button({{Root::resources, "up.png"}, {}, 100, 50, "", {}});
    button->anchorX = button->anchorY = 0;
    button->x = 10;
    button->y = 10;
    button->on_release = [this] { log.push_back("release"); };
    view->content().insert(button);
    layer->insert(view);
  }
  std::shared_ptr<ScrollView> view;
  std::shared_ptr<Button> button;
};

TEST_F(ScrollInput, AVerticalDragScrollsEvenFromAButtonAndPressesNothing) {
  drag({150, 130}, {150, 30 + 100});  // no movement: a plain press and release
  // The button hears its release and, having no on_tap, leaves the tap to row 0 beneath it.
  EXPECT_EQ(log, (std::vector<std::string>{"release", "row0"}));
  log.clear();

  touch(TouchPhase::began, 150, 130);
  EXPECT_TRUE(button->is_pressed());
  touch(TouchPhase::moved, 150, 100);
  EXPECT_FALSE(button->is_pressed());  // handed to the view: the button was cancelled
  touch(TouchPhase::moved, 150, -70);
  touch(TouchPhase::ended, 150, -70);
  // The finger went from y 130 to -70. The whole 200 counts, including the part before the view
  // took over.
  EXPECT_FLOAT_EQ(view->scroll_y(), 200);
  EXPECT_TRUE(log.empty());

  drag({300, 550}, {300, -2000});
  // The drag is 2550 long, and scrolling stops at the end of the content.
  EXPECT_FLOAT_EQ(view->scroll_y(), view->max_scroll());
  EXPECT_TRUE(log.empty());

  // Rows are hit where they are now shown.
  view->scroll_to(200);
  // Screen y 150 is 50 below the view's top; with the scroll of 200 that is content y 250, in row
  // 2.
  tap(300, 150);
  EXPECT_EQ(log, (std::vector<std::string>{"row2"}));
}

TEST_F(ScrollInput, AHorizontalDragMovesNothingAndTapsNothing) {
  view->scroll_to(100);
  drag({150, 300}, {350, 300});
  drag({350, 300}, {120, 330});  // sideways first; the later vertical part does not scroll
  EXPECT_FLOAT_EQ(view->scroll_y(), 100);
  EXPECT_TRUE(log.empty());
}

TEST_F(ScrollInput, ContentOutsideTheViewportIsNotHit) {
  // Row 6 lies at content y 600, below the viewport's bottom edge at 600 on screen.
  tap(300, 750);
  EXPECT_TRUE(log.empty());
  // Screen y 590 is content y 490, just inside the viewport and in row 4.
  tap(300, 590);
  EXPECT_EQ(log, (std::vector<std::string>{"row4"}));
}

// d is how far right of its start the finger is when the touch ends, negative for left; lift says
// whether it ends by lifting or by a cancel.
struct SwipeCase {
  float d;
  TouchPhase lift;
  const char* expected;
};

void PrintTo(const SwipeCase& c, std::ostream* os) {
  *os << "d " << c.d << (c.lift == TouchPhase::ended ? " lift" : " cancel");
}

class Swipe : public ::testing::TestWithParam<SwipeCase> {};

TEST_P(Swipe, TheDistanceAtLiftOrCancelDecides) {
  const SwipeCase& c = GetParam();
  SwipeDetector swipe;
  std::string seen = "none";
  swipe.on_left = [&] { seen = "left"; };
  swipe.on_right = [&] { seen = "right"; };
  // No dispatcher is involved here, so each event carries its start itself. The detector must
  // claim the first event to be sent the rest.
  EXPECT_TRUE(swipe.handle({TouchPhase::began, {300, 500}, {300, 500}, 1}));
  // Moves three times as far the other way first: for d = 41 the finger goes to x 177 and ends at
  // 341. Only the end point may decide, and the change in y must not matter.
  swipe.handle({TouchPhase::moved, {300 - 3 * c.d, 520}, {300, 500}, 1});
  swipe.handle({c.lift, {300 + c.d, 480}, {300, 500}, 1});
  EXPECT_STREQ(seen.c_str(), c.expected) << "d = " << c.d;
}

// A swipe needs more than 40 either way, so 40 itself gives none. A cancel counts just like a
// lift.
INSTANTIATE_TEST_SUITE_P(Rule, Swipe,
                         ::testing::Values(SwipeCase{-41, TouchPhase::ended, "left"},
                                           SwipeCase{-40, TouchPhase::ended, "none"},
                                           SwipeCase{0, TouchPhase::ended, "none"},
                                           SwipeCase{40, TouchPhase::ended, "none"},
                                           SwipeCase{41, TouchPhase::ended, "right"},
                                           SwipeCase{-41, TouchPhase::cancelled, "left"},
                                           SwipeCase{41, TouchPhase::cancelled, "right"},
                                           SwipeCase{40, TouchPhase::cancelled, "none"}),
                         [](const auto& test) {
                           // A minus sign is not allowed in a test name, so the sign is spelt out:
                           // -41 with a lift becomes "minus41_lift".
                           int d = static_cast<int>(test.param.d);
                           return std::string(d < 0 ? "minus" : "plus") +
                                  std::to_string(std::abs(d)) +
                                  (test.param.lift == TouchPhase::ended ? "_lift" : "_cancel");
                         });

TEST_F(Input, ASwipeAreaSeesTheWholeTouchAndTapAreasAboveItStillTakeTaps) {
  SwipeDetector swipe;
  swipe.on_left = [&] { log.push_back("left"); };
  auto screen = area(0, 0, 768, 1024);
  // Claims the touch for the swipe, yet a node above may still take the tap at the lift.
  screen->on_touch = [&](const TouchEvent& e) { return swipe.handle(e); };
  auto cloud = area(56, 849, 130, 70);
  cloud->alpha = 0.01f;
  cloud->on_tap = [&] {
    log.push_back("cloud");
    return true;
  };
  layer->insert(screen);
  layer->insert(cloud);

  tap(121, 884);
  // The lift at x 60 is still inside the cloud, which starts at 56. It is the distance of 61 that
  // rules out a tap and makes this a swipe to the left.
  drag({121, 884}, {60, 884});
  EXPECT_EQ(log, (std::vector<std::string>{"cloud", "left"}));
}

}  // namespace
}  // namespace px
