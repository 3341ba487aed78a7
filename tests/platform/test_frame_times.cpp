#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backends/window/window_backend.h"
#include "platform/frame_times.h"
#include "tests/support/temp_dir.h"

namespace px {
namespace {

std::vector<int64_t> starts(const FrameTimes& times) {
  std::vector<int64_t> out;
  for (const FrameTime& frame : times.frames()) out.push_back(frame.start_us);
  return out;
}

// A full ring keeps the newest frames, and hands them back oldest first however often
// it has wrapped.
TEST(FrameTimes, KeepsTheLastFramesOldestFirst) {
  FrameTimes times(3);
  times.record({1, 10});
  times.record({2, 10});
  EXPECT_EQ(starts(times), (std::vector<int64_t>{1, 2}));
  for (int64_t start = 3; start <= 7; ++start) times.record({start, start * 10});
  EXPECT_EQ(starts(times), (std::vector<int64_t>{5, 6, 7}));
  EXPECT_EQ(times.frames().back().duration_us, 70);
}

// With PONDRIX_FRAME_TIMES set the window writes a line a frame as it closes: wall
// clock starts in order, a frame apart, each with its duration.
TEST(FrameTimes, TheWindowWritesItsFramesWhereTheEnvironmentSays) {
  test::TempDir dir;
  const std::string file = (dir / "frames.txt").string();
  ::setenv("PONDRIX_FRAME_TIMES", file.c_str(), 1);
  {
    WindowBackend backend(WindowOptions{320, 240, "Pondrix test"});
    ASSERT_TRUE(backend.ok()) << backend.error();
    PlatformConfig config;
    config.roots = {dir / "res", dir / "docs", dir / "tmp"};
    Platform platform(config, backend.metrics(), backend.audio());
    EXPECT_EQ(backend.run(platform, 400), 0);
  }
  ::unsetenv("PONDRIX_FRAME_TIMES");
  std::ifstream in(file);
  std::string line;
  std::vector<std::pair<long long, long long>> frames;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    long long start = 0, duration = -1;
    ASSERT_TRUE(fields >> start >> duration) << line;
    frames.push_back({start, duration});
  }
  ASSERT_GE(frames.size(), 5u) << "about 12 frames in 400 ms at 30 a second";
  for (size_t k = 1; k < frames.size(); ++k) {
    EXPECT_GT(frames[k].first, frames[k - 1].first);
    EXPECT_GE(frames[k].second, 0);
  }
}

}  // namespace
}  // namespace px
