#include "platform/background_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/pump_until.h"

namespace px {
namespace {

using namespace std::chrono_literals;

// The steps run on the worker, one job after the other in the order asked; what they
// hand back comes on the thread that pumps, in the order handed, and only there.
TEST(BackgroundWork, StepsRunOffTheMainThreadAndDeliveriesComeOnItInOrder) {
  BackgroundWork work;
  const auto main = std::this_thread::get_id();
  std::mutex mutex;
  std::vector<std::string> ran;  // by the steps, on the worker
  std::vector<std::string> delivered;
  bool off_main = true, delivered_on_main = true;
  int steps_left = 3;
  work.run([&] {
    std::lock_guard lock(mutex);
    off_main = off_main && std::this_thread::get_id() != main;
    ran.push_back("a" + std::to_string(steps_left));
    work.deliver([&, n = steps_left] {
      delivered_on_main = delivered_on_main && std::this_thread::get_id() == main;
      delivered.push_back("a" + std::to_string(n));
    });
    return --steps_left > 0;
  });
  work.run<int>(
      [&] {
        std::lock_guard lock(mutex);
        ran.push_back("b");
        return 42;
      },
      [&](int result) { delivered.push_back("b" + std::to_string(result)); });
  EXPECT_GT(work.in_flight(), 0u);

  ASSERT_TRUE(px::test::pump_until(
      [&] {
        std::lock_guard lock(mutex);
        return ran.size() == 4;
      },
      [] {}));
  EXPECT_TRUE(delivered.empty()) << "nothing is delivered before pump()";
  EXPECT_GT(work.in_flight(), 0u) << "deliveries still to make count as work under way";
  ASSERT_TRUE(px::test::pump_until([&] { return work.in_flight() == 0; }, [&] { work.pump(); }));
  EXPECT_EQ(ran, (std::vector<std::string>{"a3", "a2", "a1", "b"}));
  EXPECT_EQ(delivered, (std::vector<std::string>{"a3", "a2", "a1", "b42"}));
  EXPECT_TRUE(off_main);
  EXPECT_TRUE(delivered_on_main);
}

// A pump stops once its share of the frame is spent, so deliveries that pile up while
// a frame is busy are spread over the next frames; each pump makes one at least.
TEST(BackgroundWork, APumpMakesOnlyAFramesShareOfTheDeliveries) {
  BackgroundWork work;
  std::atomic<int> handed{0};
  int delivered = 0;
  work.run([&] {
    work.deliver([&] {
      std::this_thread::sleep_for(BackgroundWork::kFrameBudget / 2 + 1ms);
      ++delivered;
    });
    return ++handed < 10;
  });
  ASSERT_TRUE(px::test::pump_until([&] { return handed == 10; }, [] {}));
  work.pump();
  EXPECT_GE(delivered, 1);
  EXPECT_LE(delivered, 2);
  ASSERT_TRUE(px::test::pump_until([&] { return work.in_flight() == 0; }, [&] { work.pump(); }));
  EXPECT_EQ(delivered, 10);
}

// Going away with a job under way lets its step finish, runs none after it, and makes
// no delivery: the worker is joined before the destructor returns, and what the job
// held is let go.
TEST(BackgroundWork, GoingAwayEndsTheJobBetweenTwoStepsAndJoinsTheWorker) {
  std::atomic<int> steps{0};
  bool delivered = false;
  auto held = std::make_shared<int>(7);
  std::weak_ptr<int> watch = held;
  {
    BackgroundWork work;
    work.run([&, held = std::move(held)] {
      ++steps;
      std::this_thread::sleep_for(1ms);
      work.deliver([&] { delivered = true; });
      return true;  // would run for ever
    });
    work.run([&] {
      ADD_FAILURE() << "a job after the one under way ran";
      return false;
    });
    ASSERT_TRUE(px::test::pump_until([&] { return steps >= 3; }, [] {}));
  }
  const int at_end = steps;
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(steps, at_end) << "a step ran after the destructor returned";
  EXPECT_FALSE(delivered);
  EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace px
