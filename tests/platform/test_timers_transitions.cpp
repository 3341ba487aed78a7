/*
 * Drives timers and transitions from one clock moved by hand, so no test waits for real time. The
 * fixture builds both schedulers over that clock; a test registers work, moves the clock and
 * checks what the callbacks recorded. Callbacks run inside fire_due() or step(), which run_to()
 * calls in that order after each millisecond. Tests that need a late frame leave run_to() aside
 * and jump the clock themselves.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/nodes.h"
#include "platform/timers.h"
#include "platform/transitions.h"

namespace px {
namespace {

class Clocked : public ::testing::Test {
 protected:
  // Runs frames 1 ms apart up to `t`, so every firing time is observable.
  void run_to(int64_t t) {
    // Does nothing when `t` is not ahead of the clock. Otherwise the clock ends exactly on `t`,
    // with the work due at that instant already run.
    while (clock.now_ms() < t) {
      clock.advance_to(clock.now_ms() + 1);
      timers.fire_due();
      transitions.step();
    }
  }
  // Must stay declared before the two schedulers: members are initialised in declaration order,
  // and both take the clock in their initialisers.
  FrameClock clock;
  Timers timers{clock};
  Transitions transitions{clock};
  std::vector<std::string> log;
};

TEST_F(Clocked, OneShotFiresOnceAtItsDueTime) {
  std::vector<int64_t> at;
  TimerId id = timers.after(4000, [&] { at.push_back(clock.now_ms()); });
  run_to(3999);
  EXPECT_TRUE(at.empty());
  // 4000 - 3999 leaves one millisecond.
  EXPECT_EQ(timers.remaining(id), 1);
  run_to(10000);
  EXPECT_EQ(at, (std::vector<int64_t>{4000}));
  EXPECT_FALSE(timers.pending(id));
  // A finished timer answers -1, which keeps it apart from one that is due right now with 0 left.
  EXPECT_EQ(timers.remaining(id), -1);
}

TEST_F(Clocked, RepeatingTimerKeepsItsCadenceWhenFramesComeLate) {
  std::vector<int64_t> at;
  timers.every(100, [&] { at.push_back(clock.now_ms()); });
  clock.advance_to(250);  // one late frame: both missed firings happen now
  timers.fire_due();
  // The dues at 100 and 200 are spent, so 310 meets just the due at 300 and adds a single entry.
  clock.advance_to(310);
  timers.fire_due();
  EXPECT_EQ(at, (std::vector<int64_t>{250, 250, 310}));
  run_to(400);
  EXPECT_EQ(at.back(), 400);  // next due was 300 + 100, not 310 + 100
}

TEST_F(Clocked, APausedTimerKeepsItsRemainingTimeHoweverLongThePause) {
  std::vector<int64_t> at;
  TimerId music = timers.every(1000, [&] { at.push_back(clock.now_ms()); });
  run_to(400);
  timers.pause(music);
  EXPECT_TRUE(timers.paused(music));
  run_to(5000);  // paused for far longer than the period
  EXPECT_TRUE(at.empty());
  // The timer was 400 into its 1000 ms when paused, so 600 stays frozen while the clock runs on to
  // 5000.
  EXPECT_EQ(timers.remaining(music), 600);
  timers.resume(music);
  // Resuming at 5000 with 600 left puts the next firing at 5600; 5599 is the last instant at which
  // nothing may have fired.
  run_to(5599);
  EXPECT_TRUE(at.empty());
  run_to(5600);
  EXPECT_EQ(at, (std::vector<int64_t>{5600}));
  run_to(6600);
  EXPECT_EQ(at, (std::vector<int64_t>{5600, 6600}));

  // Pausing twice or resuming a running timer changes nothing.
  timers.pause(music);
  // The timer had just fired at 6600, so it was paused with a full 1000 left. The second pause
  // comes 100 ms later: measuring again there would give 900.
  run_to(6700);
  timers.pause(music);
  timers.resume(music);
  timers.resume(music);
  EXPECT_EQ(timers.remaining(music), 1000);
}

TEST_F(Clocked, TimersFireInDueOrderAndCallbacksMayCancelOrMakeTimers) {
  // Declared ahead of the callbacks because the one at 10 captures it by reference and reads the
  // id that is assigned further down.
  TimerId late = 0;
  timers.after(30, [&] { log.push_back("30"); });
  timers.after(10, [&] {
    log.push_back("10");
    timers.cancel(late);
    timers.after(0, [&] { log.push_back("made"); });
  });
  late = timers.after(20, [&] { log.push_back("20"); });
  TimerId self = 0;
  self = timers.every(5, [&] {
    log.push_back("self");
    timers.cancel(self);
  });
  // One jump makes the dues at 5, 10, 20 and 30 fall into the same round. "10" cancels "20" before
  // its turn, and "self" has eight dues up to 40 but logs once, because it cancels itself at the
  // first.
  clock.advance_to(40);
  timers.fire_due();
  EXPECT_EQ(log, (std::vector<std::string>{"self", "10", "30"}));
  timers.fire_due();  // a timer made during a round waits for the next one
  EXPECT_EQ(log.back(), "made");
  timers.cancel_all();
  EXPECT_FALSE(timers.pending(self));
}

TEST_F(Clocked, TransitionMovesLinearlyFromWhereTheNodeIsAndCompletesOnce) {
  auto node = std::make_shared<RectNode>();
  node->x = 100;
  node->alpha = 1;
  int completions = 0;
  // The last argument is the delay and 200 the duration, so the movement spans 100 to 300 on the
  // clock.
  TransitionId id = transitions.to(
      node, Props{.x = 300.0f, .alpha = 0.0f}, 200, [&] { completions++; }, 100);
  node->x = 200;  // moved during the delay: the transition starts from here
  run_to(100);
  EXPECT_FLOAT_EQ(node->x, 200);
  // Halfway through: x is 200 + (300 - 200) / 2 = 250, and alpha has gone from 1 to 0.5.
  run_to(200);
  EXPECT_FLOAT_EQ(node->x, 250);
  EXPECT_FLOAT_EQ(node->alpha, 0.5f);
  EXPECT_FLOAT_EQ(node->y, 0);  // not asked for, not touched
  EXPECT_TRUE(transitions.running(id));
  run_to(300);
  EXPECT_FLOAT_EQ(node->x, 300);
  EXPECT_FLOAT_EQ(node->alpha, 0);
  EXPECT_EQ(completions, 1);
  run_to(400);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(transitions.running(id));
}

TEST_F(Clocked, CancelledOrOrphanedTransitionsStopWhereTheyAreAndNeverComplete) {
  auto a = std::make_shared<RectNode>(), b = std::make_shared<RectNode>();
  auto c = std::make_shared<RectNode>(), d = std::make_shared<RectNode>();
  auto holder = Group::create();
  // Gives `d` a parent, so that remove_self() below has something to take it from.
  holder->insert(d);
  int completions = 0;
  auto done = [&] { completions++; };
  TransitionId ta = transitions.to(a, Props{.x = 100.0f}, 100, done);
  // Two transitions on one node: cancel_for() has to stop both, since either one left running
  // would complete by 200 and raise the count.
  transitions.to(b, Props{.y = 100.0f}, 100, done);
  transitions.to(b, Props{.alpha = 0.0f}, 100, done);
  transitions.to(c, Props{.x = 100.0f}, 100, done);
  transitions.to(d, Props{.x = 100.0f}, 100, done);
  run_to(50);
  transitions.cancel(ta);
  transitions.cancel_for(b.get());
  // The test holds the one reference it made, so a transition that kept its node alive would still
  // complete here and be counted.
  c.reset();         // released: ends silently
  d->remove_self();  // taken off the screen: ends with it
  run_to(200);
  EXPECT_FLOAT_EQ(a->x, 50);
  EXPECT_FLOAT_EQ(b->y, 50);
  EXPECT_FLOAT_EQ(d->x, 50);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(transitions.count(), 0u);
}

TEST_F(Clocked, CompletionsMayChainNewTransitionsOrCancelOthers) {
  auto node = std::make_shared<RectNode>();
  auto other = std::make_shared<RectNode>();
  TransitionId second = 0;
  transitions.to(node, Props{.x = 10.0f}, 10, [&] {
    log.push_back("first");
    transitions.cancel(second);  // finished in the same step, but cancelled first
    transitions.to(node, Props{.x = 20.0f}, 10, [&] { log.push_back("chained"); });
  });
  // Ends at 10 like the first one. The id is stored after the first callback was made, which works
  // because that callback captures `second` by reference.
  second = transitions.to(other, Props{.x = 10.0f}, 10, [&] { log.push_back("second"); });
  transitions.to(other, Props{.y = 5.0f}, 100, [&] { log.push_back("long"); });
  run_to(10);
  EXPECT_EQ(log, (std::vector<std::string>{"first"}));
  // The chained transition starts at 10, when its maker completes, and so ends at 20.
  run_to(20);
  EXPECT_FLOAT_EQ(node->x, 20);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "chained"}));
  // The 100 ms transition on `other` is still under way at 20; without this call "long" would be
  // logged by 200.
  transitions.cancel_all();
  run_to(200);
  EXPECT_EQ(log.size(), 2u);
}

}  // namespace
}  // namespace px
