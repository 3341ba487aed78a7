// The activity indicator is drawn in the app's style: orange round dots on a cream card with
// a rim, centred on the screen, the dots fading in turn; no grey square of square dots.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/native.h"
#include "tests/support/recording_canvas.h"
#include "tests/support/temp_dir.h"

namespace px {
namespace {

constexpr Color kOrange{255, 140, 26, 255};
constexpr Color kCream{255, 250, 236, 255};

bool same(Color a, Color b) {
  return a.r == b.r && a.g == b.g && a.b == b.b;
}

class ActivityIndicatorLook : public ::testing::Test {
 protected:
  ActivityIndicatorLook()
      : files(FolderRoots{dir.path(), dir.path(), dir.path()}), nodes(files, metrics) {}

  // The filled rectangles of one frame of the overlay at the given time.
  std::vector<test::CanvasCall> frame(int64_t now_ms) {
    native.step(now_ms);
    test::RecordingCanvas canvas;
    native.overlay().draw(canvas, {}, 1);
    std::vector<test::CanvasCall> rects;
    for (const auto& call : canvas.calls())
      if (call.kind == test::CanvasCall::Kind::rect) rects.push_back(call);
    return rects;
  }

  test::TempDir dir;
  Files files;
  test::FileMetrics metrics;
  NodeFactory nodes;
  Native native{nodes};
};

TEST_F(ActivityIndicatorLook, OrangeRoundDotsOnACreamCardAtTheCentre) {
  native.set_activity_indicator(true);
  const auto rects = frame(0);
  ASSERT_FALSE(rects.empty());
  float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
  int cream = 0;
  for (const auto& r : rects) {
    EXPECT_FALSE(r.color.r == r.color.g && r.color.g == r.color.b) << "no grey, black or white";
    left = std::min(left, r.box.x), right = std::max(right, r.box.x + r.box.w);
    top = std::min(top, r.box.y), bottom = std::max(bottom, r.box.y + r.box.h);
    cream += same(r.color, kCream) ? 1 : 0;
  }
  EXPECT_NEAR((left + right) / 2, kContentWidth / 2, 1);
  EXPECT_NEAR((top + bottom) / 2, kContentHeight / 2, 1);
  EXPECT_GT(cream, 0);

  // A round dot is laid as slices of several widths; the slices of one dot share its alpha.
  std::vector<float> dot_widths;
  for (const auto& r : rects)
    if (same(r.color, kOrange)) dot_widths.push_back(r.box.w);
  ASSERT_GE(dot_widths.size(), 8u * 3);
  const auto [narrowest, widest] = std::minmax_element(dot_widths.begin(), dot_widths.end());
  EXPECT_LT(*narrowest, *widest * 0.8f) << "dots are round, not square";
}

TEST_F(ActivityIndicatorLook, TheDotsFadeInTurn) {
  native.set_activity_indicator(true);
  auto alphas_at = [&](int64_t t) {
    std::vector<float> out;
    for (const auto& r : frame(t))
      if (same(r.color, kOrange)) out.push_back(r.alpha);
    return out;
  };
  const auto first = alphas_at(0), later = alphas_at(300);
  ASSERT_EQ(first.size(), later.size());
  EXPECT_NE(first, later);
  EXPECT_LT(*std::min_element(first.begin(), first.end()), 0.5f);
  EXPECT_FLOAT_EQ(*std::max_element(first.begin(), first.end()), 1.0f);
}

}  // namespace
}  // namespace px
