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

  // The calls of one kind in a frame of the overlay at the given time.
  std::vector<test::CanvasCall> frame(int64_t now_ms, test::CanvasCall::Kind kind) {
    native.step(now_ms);
    test::RecordingCanvas canvas;
    native.overlay().draw(canvas, {}, 1);
    std::vector<test::CanvasCall> out;
    for (const auto& call : canvas.calls())
      if (call.kind == kind) out.push_back(call);
    return out;
  }

  test::TempDir dir;
  Files files;
  test::FileMetrics metrics;
  NodeFactory nodes;
  Native native{nodes};
};

TEST_F(ActivityIndicatorLook, OrangeRoundDotsOnACreamCardAtTheCentre) {
  native.set_activity_indicator(true);
  const auto card = frame(0, test::CanvasCall::Kind::rect);
  ASSERT_FALSE(card.empty());
  float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
  int cream = 0;
  for (const auto& r : card) {
    EXPECT_FALSE(r.color.r == r.color.g && r.color.g == r.color.b) << "no grey, black or white";
    EXPECT_EQ(r.alpha, 1.0f) << "an opaque card, so its nested parts show no seams";
    left = std::min(left, r.box.x), right = std::max(right, r.box.x + r.box.w);
    top = std::min(top, r.box.y), bottom = std::max(bottom, r.box.y + r.box.h);
    cream += same(r.color, kCream) ? 1 : 0;
  }
  EXPECT_NEAR((left + right) / 2, kContentWidth / 2, 1);
  EXPECT_NEAR((top + bottom) / 2, kContentHeight / 2, 1);
  EXPECT_GT(cream, 0);

  const auto dots = frame(0, test::CanvasCall::Kind::text);
  ASSERT_EQ(dots.size(), 8u);
  for (const auto& d : dots) {
    EXPECT_EQ(d.text, "\u25CF") << "a round dot";
    EXPECT_TRUE(same(d.color, kOrange));
    EXPECT_GE(d.box.x, left);
    EXPECT_LE(d.box.x + d.box.w, right);
  }
}

TEST_F(ActivityIndicatorLook, TheDotsFadeInTurn) {
  native.set_activity_indicator(true);
  auto alphas_at = [&](int64_t t) {
    std::vector<float> out;
    for (const auto& d : frame(t, test::CanvasCall::Kind::text)) out.push_back(d.alpha);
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
