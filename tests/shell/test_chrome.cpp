// The shared screen chrome as the screens use it: what it shows, where, and what
// it takes.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "shell/sound_img.h"
#include "tests/support/app_harness.h"
#include "tests/support/chrome_pictures.h"

namespace pondrix::test {
namespace {

// A pager-like screen: both answer-cloud tap areas, counting the taps they take, over
// a full-screen node that counts what falls through.
struct CloudScreen {
  std::map<std::string, int> taps;

  void registers(App& app) {
    // The scene function keeps this object and the app by reference, so a CloudScreen must outlive
    // the harness that runs it; declaring it first in the test does that.
    app.platform.scenes().register_scene("clouds", [this, &app](px::SceneScope& scene) {
      auto floor = app.platform.nodes().rect(px::kContentWidth, px::kContentHeight, {});
      // Anchoring at 0, 0 hangs the rectangle from its top left corner instead of its centre, so
      // that it covers the content area.
      floor->anchorX = floor->anchorY = 0;
      floor->on_tap = [this] {
        taps["floor"]++;
        return true;
      };
      // The floor goes in before the two areas so that it lies beneath them; above them it would
      // take their taps.
      scene.view().insert(floor);
      for (auto make : {button_back_red, button_back_blue}) {
        auto area = make(app);
        // The name is copied into the handler. Capturing the area's shared pointer instead would
        // make the node own a handler that owns the node, and neither would be freed.
        area->on_tap = [this, name = area->name] {
          taps[name]++;
          return true;
        };
        scene.view().insert(area);
      }
    });
  }
};

class Chrome : public ::testing::Test {
 protected:
  ChromePictures resources;
};

TEST_F(Chrome, AnswerCloudTapAreasTakeTapsThoughPracticallyInvisible) {
  CloudScreen screen;
  AppHarness h{{.startup = false,
                .scenes = [&](App& app) { screen.registers(app); },
                .resources = resources.path()}};
  h.go("clouds");

  struct Case {
    const char* area;
    float x, y;
  };
  // Centres and points near the edges of each area.
  const Case cases[] = {
      {"button_back_red", 121, 884},
      {"button_back_red", 58, 851},
      {"button_back_red", 184, 917},
      {"button_back_blue", 579, 889},
      {"button_back_blue", 506, 846},
      {"button_back_blue", 652, 932},
      {"floor", 121, 830},
      {"floor", 579, 940},
  };
  // The edge points lie 63 across and 33 down from the red centre, and 73 and 43 from the blue
  // one. The floor points miss by height: 830 is 54 above the red centre and 940 is 51 below the
  // blue one.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.area) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
    screen.taps.clear();
    h.tap(c.x, c.y);
    // Comparing the whole map also shows that the tap went no further: a second entry, such as the
    // floor's, would fail the test.
    EXPECT_EQ(screen.taps, (std::map<std::string, int>{{c.area, 1}}));
  }
  for (const char* name : {"button_back_red", "button_back_blue"}) {
    auto area = h.find_name(name);
    ASSERT_TRUE(area);
    EXPECT_FLOAT_EQ(area->alpha, 0.01f);
    EXPECT_EQ(area->image_label(), "back_but.png");
  }
}

TEST_F(Chrome, AnswerSoundsPlayWhileTheMusicIsMuted) {
  AppHarness h{{.resources = resources.path()}};
  h.state().sou = 0;
  sound_img(h.app());
  // Throws away the events made so far, so that the list below holds the answer sounds alone.
  h.take_audio_events();

  ply_ans_sound_no(h.app());
  ply_ans_sound_yes(h.app());
  std::vector<std::string> events;
  for (const auto& e : h.take_audio_events())
    events.push_back(e.event + " " + e.path + " " + e.mode);
  EXPECT_EQ(events, (std::vector<std::string>{
                        "load sound/Claps.mp3 whole", "play sound/Claps.mp3 whole",
                        "load sound/oh_ohhh.mp3 stream", "play sound/oh_ohhh.mp3 stream"}));
}

TEST_F(Chrome, ButtonsShowTheirPressedPictureWhileTheFingerIsDown) {
  struct Case {
    std::function<std::shared_ptr<px::Button>(App&)> make;
    const char *normal, *pressed;
    float w, h;
  };
  const Case cases[] = {
      {back_img23, "images/babk_ic6.png", "images/babk_ic_over.png", 80, 70},
      {home_img, "images/home_ic7.png", "images/home_ic_over.png", 85, 75},
      {info_white, "images/info.png", "images/info_o.png", 75, 65},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.normal);
    int released = 0;
    AppHarness h{{.startup = false,
                  .scenes =
                      [&](App& app) {
                        app.platform.scenes().register_scene("one", [&](px::SceneScope& scene) {
                          auto button = c.make(app);
                          button->x = 300;
                          button->y = 300;
                          // The handler counts into a local of the loop body, which is declared
                          // before the harness and so outlives the button.
                          button->on_release = [&released] { released++; };
                          scene.view().insert(button);
                        });
                      },
                  .resources = resources.path()}};
    h.go("one");
    // The button is looked up once and kept, because while it is pressed its label is the other
    // picture and a search for the normal one would not describe it.
    auto button = std::dynamic_pointer_cast<px::Button>(h.find_image(c.normal));
    ASSERT_TRUE(button);
    EXPECT_FLOAT_EQ(button->world_bounds().w, c.w);
    EXPECT_FLOAT_EQ(button->world_bounds().h, c.h);

    // Both touches carry the same id, 7, so that they count as one finger going down and up. Each
    // needs a frame of its own before the picture is checked.
    h.platform().queue_touch({px::TouchPhase::began, {300, 300}, {300, 300}, 7});
    h.backend().run_frame(h.platform());
    EXPECT_EQ(button->image_label(), c.pressed);
    h.platform().queue_touch({px::TouchPhase::ended, {300, 300}, {300, 300}, 7});
    h.backend().run_frame(h.platform());
    EXPECT_EQ(button->image_label(), c.normal);
    EXPECT_EQ(released, 1);
  }
}

TEST_F(Chrome, HeaderSpansTheTopOfTheScreen) {
  AppHarness h{{.startup = false, .resources = resources.path()}};
  auto header = header_img(h.app());
  ASSERT_TRUE(header);
  px::Box box = header->world_bounds();
  EXPECT_FLOAT_EQ(box.x, 0);
  EXPECT_FLOAT_EQ(box.y, 0);
  // The header is 10 wider than the 768 that `_W` starts with, and as its left edge is at 0 the
  // surplus lies on the right.
  EXPECT_FLOAT_EQ(box.w, 778);
  EXPECT_FLOAT_EQ(box.h, 80);
}

}  // namespace
}  // namespace pondrix::test
