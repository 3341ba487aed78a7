// The truth page while it is read: a tall picture whose words run far below the part shown,
// so the scrolling area glides along to keep the spoken line in view (in a pause, on to the
// word to come); the child's own scroll wins until "read to me" is tapped again.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/reading/read_aloud_fixture.h"

namespace pondrix::test {
namespace {

// Four words down the Zebra's truth (768x3000 pixels, drawn at its own size): near the top,
// a third of the way down, two thirds down and at the foot.
constexpr const char* kTruthTiming =
    "pondrix-voice 1\n"
    "0 900 100 100 200 50 Zebras\n"
    "1000 2000 100 1125 200 50 stripes\n"
    "4000 5000 100 1885 200 50 flies\n"
    "7000 8000 100 2900 200 50 herd\n";

class TruthReadAlong : public ReadAloudTest {
 protected:
  void SetUp() override {
    write_builtin_voice("truth1", kTruthTiming);
    read_aloud(true);
    open_builtin("truthpage2");
    entered_ = h().backend().now_ms();
    area_ = std::dynamic_pointer_cast<px::ScrollView>(h().find_name("truth_scroll"));
    ASSERT_TRUE(area_);
  }

  float scroll() const { return area_->scroll_y(); }
  // The marker lies inside the part of the truth shown, above the footer.
  bool marker_in_view() {
    auto node = h().find_name("read_aloud_marker");
    if (!node || !node->world_visible()) return false;
    const px::Box b = node->world_bounds();
    return b.y >= 0 && b.y + b.h <= 924;
  }

  int64_t entered_ = 0;
  std::shared_ptr<px::ScrollView> area_;
};

TEST_F(TruthReadAlong, TheAreaGlidesSoThatTheSpokenLineStaysInView) {
  advance_to(entered_, 300);
  EXPECT_EQ(scroll(), 0);
  EXPECT_TRUE(marker_in_view());

  // The line a third down: the area glides, not jumps, and brings it a quarter down the view.
  advance_to(entered_, 1300);
  EXPECT_GT(scroll(), 0);
  EXPECT_LT(scroll(), 1125 - 231);
  advance_to(entered_, 1700);
  EXPECT_NEAR(scroll(), 1125 - 4 - 924 * 0.25f, 1);
  advance_to(entered_, 4700);
  EXPECT_TRUE(marker_in_view());
  // The foot of the picture: as far as the area goes.
  advance_to(entered_, 7700);
  EXPECT_EQ(scroll(), area_->max_scroll());
  EXPECT_TRUE(marker_in_view());
}

TEST_F(TruthReadAlong, AChildsScrollStopsTheFollowingUntilReadToMeIsTapped) {
  // In the pause after the second word the area has gone on to the third.
  advance_to(entered_, 3000);
  const float followed = scroll();
  EXPECT_NEAR(followed, 1885 - 4 - 924 * 0.25f, 1);
  // The child pulls the truth down to look at something above.
  h().drag(384, 150, 384, 900, 300);
  const float own = scroll();
  EXPECT_NEAR(own, followed - 750, 2);
  advance_to(entered_, 4300);
  EXPECT_EQ(scroll(), own) << "the page took the scroll back from the child";
  EXPECT_FALSE(marker_in_view());

  // "Read to me" reads from the first word, and the area follows again.
  ASSERT_TRUE(h().tap_name("replay_button"));
  const int64_t tapped = h().backend().now_ms();
  advance_to(tapped, 300);
  EXPECT_LT(scroll(), own);
  EXPECT_GT(scroll(), 0);
  advance_to(tapped, 700);
  EXPECT_EQ(scroll(), 0);
  advance_to(tapped, 1700);
  EXPECT_NEAR(scroll(), 1125 - 4 - 924 * 0.25f, 1);
  EXPECT_TRUE(marker_in_view());
}

}  // namespace
}  // namespace pondrix::test
