// The sound toggle and the background music it controls, through the whole app.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/background_music.h"
#include "shell/sound_img.h"
#include "tests/support/app_harness.h"
#include "tests/support/chrome_pictures.h"

namespace pondrix::test {
namespace {

// Taps the sound toggle on two small screens and follows the effect through the app: the tap flips
// `sou` and the picture, and pauses or resumes the music together with its restart timer. `sd1`
// holds the sound that plays first and `sd2` the stream begun by the latest restart, empty until
// there has been one. Reading the audio events also empties their queue, so a test drains it just
// before the step it wants to check. Time moves by h.advance, and a screen has to be entered
// before its toggle can be tapped.
constexpr float kToggleX = 700, kToggleY = 60;

// Two screens that show the toggle as the packages screen does (taps connected only
// while `rem_sou` is 0, drawn at 85 %).
void register_toggle_screens(App& app) {
  for (const char* name : {"screen_a", "screen_b"})
    app.platform.scenes().register_scene(name, [&app](px::SceneScope& scene) {
      // `rem_sou` is read when the scene is built, so a test has to set it before going to the
      // screen; a later change does not reach this toggle through here.
      auto toggle = sound_toggle(app, app.state.rem_sou == 0, 0.85f);
      toggle->x = kToggleX;
      toggle->y = kToggleY;
      scene.view().insert(toggle);
    });
}

class SoundToggle : public ::testing::Test {
 protected:
  ChromePictures resources;
  AppHarness h{{.scenes = register_toggle_screens, .resources = resources.path()}};

  // The timer id is optional in the state and is read here without a check, so this may be called
  // only once the music's timer exists.
  px::TimerId restart_timer() { return *h.state().tmr_sound; }
  px::Timers& app_timers() { return h.platform().app_timers(); }

  // "event path mode" for every audio event since the last call.
  std::vector<std::string> audio() {
    std::vector<std::string> out;
    for (const auto& e : h.take_audio_events())
      out.push_back(e.event + " " + e.path + " " + e.mode);
    return out;
  }

  // A failed assertion leaves this helper, not the calling test, which goes on to its own checks.
  void tap_toggle() { ASSERT_TRUE(h.tap_name("sound_img")); }
};

TEST_F(SoundToggle, MutingOnOneScreenKeepsTheMusicPausedOnTheNext) {
  h.go("screen_a");
  ASSERT_TRUE(h.find_image("images/sound22.png"));
  audio();

  tap_toggle();
  EXPECT_EQ(h.state().sou, 0);
  EXPECT_TRUE(h.find_image("images/mute22.png"));
  EXPECT_FALSE(h.find_image("images/sound22.png"));
  EXPECT_TRUE(app_timers().paused(restart_timer()));
  EXPECT_EQ(audio(), (std::vector<std::string>{"pause music/BG_Music.mp3 whole"}));

  h.go("screen_b", px::Slide::from_right);
  EXPECT_EQ(h.scene(), "screen_b");
  EXPECT_TRUE(h.find_image("images/mute22.png"));
  EXPECT_TRUE(app_timers().paused(restart_timer()));
  // A repeated pause is allowed after the change of screen, but a load, play or resume is not:
  // rfind with start 0 gives 0 only when the text begins with "pause ".
  for (const auto& event : audio()) EXPECT_EQ(event.rfind("pause ", 0), 0u) << event;
}

TEST_F(SoundToggle, NoRestartWhileMutedEvenPastAPeriod) {
  h.go("screen_a");
  tap_toggle();
  audio();

  // 200 s is longer than the 164 s period, so a timer that kept running would have restarted the
  // music by now.
  h.advance(200000);
  EXPECT_EQ(audio(), std::vector<std::string>{});
  EXPECT_FALSE(h.state().sd2.has_value());

  // Unmuted, the rest of the interrupted period runs and then the stream starts over.
  tap_toggle();
  // A full period is at least as long as what was left of the interrupted one, so the restart
  // falls within it.
  h.advance(kMusicRestartMs);
  EXPECT_EQ(audio(), (std::vector<std::string>{
                         "resume music/BG_Music.mp3 whole", "stop music/BG_Music.mp3 whole",
                         "load music/BG_Music.mp3 stream", "play music/BG_Music.mp3 stream"}));
  EXPECT_TRUE(h.state().sd2.has_value());
}

TEST_F(SoundToggle, MutingAndUnmutingKeepsTheTimersRemainingTime) {
  h.go("screen_a");
  h.advance(50000);
  audio();

  for (int round = 0; round < 3; round++) {
    SCOPED_TRACE(round);
    tap_toggle();  // mute
    // The remaining time is taken while muted; after another 30 s of muting it must be the same to
    // the millisecond.
    int64_t left = app_timers().remaining(restart_timer());
    h.advance(30000);
    EXPECT_EQ(app_timers().remaining(restart_timer()), left);
    tap_toggle();  // unmute
    EXPECT_FALSE(app_timers().paused(restart_timer()));
    EXPECT_EQ(audio(), (std::vector<std::string>{"pause music/BG_Music.mp3 whole",
                                                 "resume music/BG_Music.mp3 whole"}));
  }

  // 90 s muted: the restart comes that much later than 164 s after launch, not before.
  int64_t left = app_timers().remaining(restart_timer());
  // Stops 100 ms short of the due time, when nothing may have happened yet; the 200 ms that follow
  // go 100 ms past it.
  h.advance(left - 100);
  EXPECT_EQ(audio(), std::vector<std::string>{});
  h.advance(200);
  EXPECT_EQ(audio(), (std::vector<std::string>{"stop music/BG_Music.mp3 whole",
                                               "load music/BG_Music.mp3 stream",
                                               "play music/BG_Music.mp3 stream"}));
}

TEST_F(SoundToggle, AfterARestartMutingPausesTheStreamToo) {
  h.go("screen_a");
  h.advance(kMusicRestartMs + 100);
  ASSERT_TRUE(h.state().sd2.has_value());
  audio();

  tap_toggle();
  // Both sounds come from the same track, so they are told apart by handle and not by path. The
  // order matters too: `sd1` is paused before `sd2`.
  auto events = h.take_audio_events();
  std::vector<px::SoundId> paused;
  for (const auto& e : events)
    if (e.event == "pause") paused.push_back(e.handle);
  EXPECT_EQ(paused, (std::vector<px::SoundId>{*h.state().sd1, *h.state().sd2}));
}

// Every music sound loaded so far that is heard now.
std::vector<px::SoundId> music_playing(AppHarness& h, std::vector<px::SoundId>& loaded) {
  // Each load event is seen just once, since taking the events removes them, so the caller's list
  // has to carry the handles from one call to the next.
  for (const auto& e : h.take_audio_events())
    if (e.event == "load" && e.path == kMusicTrack) loaded.push_back(e.handle);
  std::vector<px::SoundId> heard;
  for (px::SoundId id : loaded)
    if (h.platform().audio().playing(id)) heard.push_back(id);
  return heard;
}

TEST_F(SoundToggle, EachRestartStopsWhatStillPlaysAndTheMuteSilencesIt) {
  h.go("screen_a");
  std::vector<px::SoundId> loaded;
  // This first call must come before any restart, to pick up the handle of the sound that began at
  // launch; the later calls check that it has fallen silent.
  EXPECT_EQ(music_playing(h, loaded).size(), 1u);
  for (int restart = 1; restart <= 3; restart++) {
    SCOPED_TRACE(restart);
    h.advance(kMusicRestartMs);
    // Only the newest stream plays, even where the one before had not ended.
    EXPECT_EQ(music_playing(h, loaded), (std::vector<px::SoundId>{*h.state().sd2}));
  }
  tap_toggle();
  EXPECT_EQ(music_playing(h, loaded), std::vector<px::SoundId>{});
  tap_toggle();
  // Unmuting must bring back the newest stream alone and not revive the sounds that restarts have
  // stopped.
  EXPECT_EQ(music_playing(h, loaded), (std::vector<px::SoundId>{*h.state().sd2}));
}

TEST_F(SoundToggle, TapsAreNotConnectedWhileTheInformationPageIsOpen) {
  h.state().rem_sou = 1;
  h.go("screen_a");
  // The toggle is still shown and can be found by name, so the tap itself succeeds; what must not
  // follow is a change of `sou`, the picture or the timer.
  tap_toggle();
  EXPECT_EQ(h.state().sou, 1);
  EXPECT_TRUE(h.find_image("images/sound22.png"));
  EXPECT_FALSE(app_timers().paused(restart_timer()));
}

TEST_F(SoundToggle, DrawnAtTheScaleItWasAskedForBeforeAndAfterATap) {
  h.go("screen_a");
  // The order of the pictures matters: the tap at the end of the first round turns the sound
  // picture into the mute picture that the second round looks for. At 85 % the 90 by 80 picture
  // measures 76.5 by 68.
  for (const char* picture : {"images/sound22.png", "images/mute22.png"}) {
    SCOPED_TRACE(picture);
    auto node = h.find_image(picture);
    ASSERT_TRUE(node);
    px::Box box = node->world_bounds();
    EXPECT_FLOAT_EQ(box.w, 90 * 0.85f);
    EXPECT_FLOAT_EQ(box.h, 80 * 0.85f);
    EXPECT_FLOAT_EQ(box.x + box.w / 2, kToggleX);
    EXPECT_FLOAT_EQ(box.y + box.h / 2, kToggleY);
    tap_toggle();
  }
}

}  // namespace
}  // namespace pondrix::test
