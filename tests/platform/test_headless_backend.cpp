/*
 * Drives the whole platform without a window and checks what a test driver relies on: a virtual
 * clock, made-up touches, screenshots, and records of sounds and opened links. Time moves only
 * when a test runs frames, through single frames, advances, taps, drags or settling, so the exact
 * times expected here follow from the calls before them. Timers, scenes and touches are handled
 * inside those frames. Audio events and opened links gather in the backend with the virtual time
 * and are emptied by taking them. The last test uses the recording audio alone, with a bound on
 * its list.
 */
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "platform/backends/headless/headless_backend.h"
#include "platform/backends/sdl/recording_audio.h"
#include "tests/platform/test_sdl_support.h"
#include "tests/support/fault_server.h"
#include "tests/support/folder_platform.h"
#include "tests/support/temp_dir.h"

namespace px {
namespace {

constexpr Color kRed{255, 0, 0, 255};
constexpr Color kBlue{0, 0, 255, 255};
constexpr Color kGreen{0, 255, 0, 255};

// The parts of a touch event the tests compare, copied out because the event is only lent to the
// handler.
struct Touch {
  TouchPhase phase;
  Vec2 pos, start;
};

// The members are declared in the order they depend on each other: the platform is built from the
// folder and from the backend's metrics and audio, and goes away before them.
class HeadlessTest : public ::testing::Test {
 protected:
  HeadlessTest() : platform(test::folder_platform_config(dir), backend.metrics(), backend.audio()) {
    std::filesystem::create_directories(dir / "tmp");
    backend.attach(platform);
  }

  // A full-screen scene: red left half, blue right half, and a touch recorder on top.
  void show_halves() {
    // The scene is built when it is entered, not here, and the handlers write into the fixture,
    // which outlives the platform.
    platform.scenes().register_scene("halves", [this](SceneScope& scene) {
      auto left = platform.nodes().rect(384, 1024, kRed);
      auto right = platform.nodes().rect(384, 1024, kBlue);
      left->anchorX = left->anchorY = right->anchorX = right->anchorY = 0;
      right->x = 384;
      // Fully clear, so it adds nothing to the picture, yet it covers both halves and, being
      // inserted last, is the one that gets the touches.
      auto pad = platform.nodes().rect(768, 1024, {0, 0, 0, 0});
      pad->anchorX = pad->anchorY = 0;
      pad->on_touch = [this](const TouchEvent& e) {
        touches.push_back({e.phase, e.pos, e.start});
        return true;
      };
      pad->on_tap = [this] {
        taps++;
        return true;
      };
      scene.view().insert(left);
      scene.view().insert(right);
      scene.view().insert(pad);
    });
    platform.scenes().go_to("halves");
    // One frame, the first, which falls at time 0: the scene is up afterwards and the clock still
    // reads 0.
    backend.run_frame(platform);
  }

  test::TempDir dir;
  HeadlessBackend backend;
  Platform platform;
  std::vector<Touch> touches;
  int taps = 0;
};

TEST_F(HeadlessTest, FramesRunOnTheVirtualClockAtThirtyAFrameSecond) {
  std::vector<int64_t> frames;
  // Sets itself again from inside its own call with a delay of 1 ms, shorter than a frame, so it
  // fires once in each frame. It is captured by reference and must outlive the frames run below.
  std::function<void()> each_frame = [&] {
    frames.push_back(platform.now_ms());
    platform.app_timers().after(1, each_frame);
  };
  platform.app_timers().after(0, each_frame);
  int64_t fired_at = -1;
  platform.app_timers().after(100, [&] { fired_at = platform.now_ms(); });

  for (int i = 0; i < 4; i++) backend.run_frame(platform);
  // Frame n falls at n * 1000 / 30 rounded down, so the steps are 33, 33 and 34 and the rounding
  // never adds up: frame 3 is at exactly 100.
  EXPECT_EQ(frames, (std::vector<int64_t>{0, 33, 66, 100}));
  EXPECT_EQ(fired_at, 100);

  frames.clear();
  backend.advance(platform, 1000);  // to 1100: frames 133 .. 1100
  EXPECT_EQ(backend.now_ms(), 1100);
  EXPECT_EQ(platform.now_ms(), 1100);
  // Frames 4 to 33, from 4000 / 30 = 133 to 33000 / 30 = 1100, with both ends counted.
  ASSERT_EQ(frames.size(), 30u);
  EXPECT_EQ(frames.front(), 133);
  EXPECT_EQ(frames[1], 166);

  // Short waits add up: the clock moves even when no frame falls due.
  frames.clear();
  backend.advance(platform, 10);
  EXPECT_TRUE(frames.empty());
  EXPECT_EQ(backend.now_ms(), 1110);
  // 1110 + 23 reaches 1133, where frame 34 falls. Had the earlier 10 ms been lost, the clock would
  // stop at 1123 and no frame would run.
  backend.advance(platform, 23);
  EXPECT_EQ(frames, (std::vector<int64_t>{1133}));
}

TEST_F(HeadlessTest, TapsAndDragsArriveAsTouchesFrameByFrame) {
  show_halves();
  backend.tap(platform, {100, 200});
  ASSERT_EQ(touches.size(), 2u);
  EXPECT_EQ(touches[0].phase, TouchPhase::began);
  EXPECT_EQ(touches[1].phase, TouchPhase::ended);
  EXPECT_FLOAT_EQ(touches[1].pos.x, 100);
  EXPECT_FLOAT_EQ(touches[1].pos.y, 200);
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(backend.now_ms(), 66);  // a frame each for down and lift

  touches.clear();
  backend.drag(platform, {100, 500}, {400, 520}, 200);
  // At 30 frames a second 200 ms is six frames, and each gives one move.
  ASSERT_EQ(touches.size(), 8u);  // down, six moves over 200 ms, lift
  EXPECT_EQ(touches.front().phase, TouchPhase::began);
  for (size_t i = 1; i < 7; i++) {
    EXPECT_EQ(touches[i].phase, TouchPhase::moved);
    EXPECT_GT(touches[i].pos.x, touches[i - 1].pos.x);
    // The start stays where the finger went down while the position moves on.
    EXPECT_FLOAT_EQ(touches[i].start.x, 100);
  }
  // The last move is already at the target, so the lift adds no movement of its own.
  EXPECT_FLOAT_EQ(touches[6].pos.x, 400);
  EXPECT_FLOAT_EQ(touches[6].pos.y, 520);
  EXPECT_EQ(touches.back().phase, TouchPhase::ended);
  EXPECT_FLOAT_EQ(touches.back().pos.x, 400);
  EXPECT_EQ(taps, 1) << "a drag is no tap";
}

TEST_F(HeadlessTest, ShotShowsTheSceneAndThePixelsCanBeRead) {
  // The picture must be on disk before the node is asked for, since a missing one gives null.
  test::write_picture(dir / "res/images/mark.png", 100, 100, {{{0, 0, 100, 100}, kGreen}});
  show_halves();
  auto mark = platform.nodes().image("images/mark.png");
  ASSERT_TRUE(mark);
  // The middle of the screen, where the halves meet. The 100 x 100 mark covers 334 to 434 across,
  // so the samples at 330 and 436 fall just outside it, on red and on blue.
  mark->x = 384;
  mark->y = 512;
  platform.scenes().current()->view().insert(mark);

  std::string file = (dir / "shot.png").string();
  ASSERT_TRUE(backend.shot(platform, file));
  // The two halves and the mark.
  EXPECT_EQ(backend.last_draw_calls(), 3);  // the clear pad sends nothing
  EXPECT_TRUE(test::near(backend.pixel(10, 10), kRed));
  EXPECT_TRUE(test::near(backend.pixel(757, 1013), kBlue));
  EXPECT_TRUE(test::near(backend.pixel(384, 512), kGreen));
  EXPECT_TRUE(test::near(backend.pixel(330, 512), kRed));
  EXPECT_TRUE(test::near(backend.pixel(436, 512), kBlue));

  SDL_Surface* png = IMG_Load(file.c_str());
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(png->w, 768);
  EXPECT_EQ(png->h, 1024);
  // The file may load in another pixel layout. One known layout of 32 bits lets the reader below
  // fetch a pixel as a single value.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_ARGB8888, 0);
  auto at = [&](int x, int y) {
    Color c;
    // The pitch is in bytes and the pointer steps by four, hence the division.
    Uint32 v = static_cast<Uint32*>(rgba->pixels)[y * rgba->pitch / 4 + x];
    SDL_GetRGBA(v, rgba->format, &c.r, &c.g, &c.b, &c.a);
    return c;
  };
  EXPECT_TRUE(test::near(at(10, 10), kRed));
  EXPECT_TRUE(test::near(at(384, 512), kGreen));
  EXPECT_TRUE(test::near(at(700, 100), kBlue));
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(png);
}

TEST_F(HeadlessTest, MissingPictureMakesNoNode) {
  test::write_picture(dir / "docs/pkg/1bg.jpg", 768, 1024, {});
  EXPECT_EQ(platform.nodes().image("images/nothing.png"), nullptr);
  EXPECT_EQ(platform.nodes().image(ImageSpec{Root::documents, "pkg/missing.jpg"}), nullptr);
  auto own = platform.nodes().image(ImageSpec{Root::documents, "pkg/1bg.jpg"});
  ASSERT_TRUE(own);
  EXPECT_EQ(own->width, 768);
  EXPECT_EQ(own->height, 1024);
  // Both sizes are given here, so neither comes from the file.
  auto sized = platform.nodes().image(ImageSpec{Root::documents, "pkg/1bg.jpg", 200, 100});
  ASSERT_TRUE(sized);
  EXPECT_EQ(sized->width, 200);
}

TEST_F(HeadlessTest, AudioEventsAreRecordedWithTheFrameClock) {
  Audio& audio = backend.audio();
  SoundId whole =
      audio.load((dir / "res/music/BG_Music.mp3").string(), "music/BG_Music.mp3", SoundMode::whole);
  audio.play(whole);
  // Moves the clock between the two loads, so that the events of the second sound must carry 1000
  // and not 0.
  backend.advance(platform, 1000);
  SoundId stream = audio.load((dir / "res/music/BG_Music.mp3").string(), "music/BG_Music.mp3",
                              SoundMode::stream);
  audio.play(stream);
  backend.advance(platform, 500);
  audio.pause(whole);
  audio.pause(stream);
  EXPECT_FALSE(audio.playing(stream));
  audio.resume(stream);
  EXPECT_TRUE(audio.playing(stream));
  audio.pause(whole + 100);  // no such sound: nothing to record

  auto events = backend.take_audio_events();
  struct Want {
    int64_t t;
    const char* event;
    SoundId handle;
    const char* mode;
  };
  // In the order of the calls above. The pause of the unknown handle has no row, so recording it
  // would break the count checked next.
  const Want want[] = {{0, "load", whole, "whole"},       {0, "play", whole, "whole"},
                       {1000, "load", stream, "stream"},  {1000, "play", stream, "stream"},
                       {1500, "pause", whole, "whole"},   {1500, "pause", stream, "stream"},
                       {1500, "resume", stream, "stream"}};
  ASSERT_EQ(events.size(), std::size(want));
  for (size_t i = 0; i < events.size(); i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(events[i].t, want[i].t);
    EXPECT_EQ(events[i].event, want[i].event);
    EXPECT_EQ(events[i].handle, want[i].handle);
    // The event carries the short name given as the second argument of the load, not the full path
    // on disk, which changes with the temporary folder.
    EXPECT_EQ(events[i].path, "music/BG_Music.mp3");
    EXPECT_EQ(events[i].mode, want[i].mode);
  }
  EXPECT_NE(whole, stream);
  // Taking hands the events over and leaves the list empty, so a driver sees each one once.
  EXPECT_TRUE(backend.take_audio_events().empty());
}

TEST_F(HeadlessTest, BrowserOpeningsAreRecorded) {
  // Moves off zero first, so that the recorded time shows it was read from the clock.
  backend.advance(platform, 2000);
  platform.native().open_url("https://pondrix.example.org/");
  auto urls = backend.take_opened_urls();
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_EQ(urls[0].t, 2000);
  EXPECT_EQ(urls[0].url, "https://pondrix.example.org/");
  EXPECT_TRUE(backend.take_opened_urls().empty());
}

TEST_F(HeadlessTest, SettleRunsSlidesOnTheClockAndWaitsForTheNetworkWithoutIt) {
  show_halves();
  EXPECT_TRUE(backend.settle(platform, 1000));  // nothing under way
  int64_t start = backend.now_ms();

  platform.scenes().register_scene("next", [](SceneScope&) {});
  platform.scenes().go_to("next", Slide::from_right);
  ASSERT_TRUE(backend.settle(platform, 5000));
  EXPECT_EQ(platform.scenes().current_name(), "next");
  EXPECT_FALSE(platform.scenes().sliding());
  EXPECT_GE(backend.now_ms() - start, SceneManager::kSlideMs);
  // The slide ends on a frame, so it may run a little past its length; 100 ms leaves room for
  // about three frames.
  EXPECT_LE(backend.now_ms() - start, SceneManager::kSlideMs + 100);

  test::FaultServer server;
  // The delay is in real time, which is what lets the check below tell it apart from the virtual
  // clock.
  server.on("/late", test::FaultReply(200, "late").delayed(std::chrono::milliseconds(300)));
  std::string body;
  // The reply is handed over while the platform is being settled, so the body has to live until
  // then.
  platform.http().get(server.url("/late"), [&](const HttpReply& r) { body = r.body; });
  int64_t before = backend.now_ms();
  ASSERT_TRUE(backend.settle(platform, 5000));
  EXPECT_EQ(body, "late");
  EXPECT_EQ(backend.now_ms(), before) << "waiting for the network takes no virtual time";

  // Still busy when the real time runs out.
  server.on("/never", test::FaultReply(200, "x").never_ending());
  platform.http().get(server.url("/never"), [](const HttpReply&) {});
  EXPECT_FALSE(backend.settle(platform, 200));
}

// In the browser no driver may ever take the events: a long session keeps only the
// most recent ones, in order, and the newest is never the one dropped.
TEST(RecordingAudio, KeepsOnlyTheMostRecentEventsWhenBounded) {
  RecordingAudio audio;
  // Set before the first event, so the bound holds through the whole run of 101 events.
  audio.keep_at_most(8);
  const SoundId clap = audio.load("/r/sound/Claps.mp3", "sound/Claps.mp3", SoundMode::whole);
  for (int i = 0; i < 100; i++) audio.play(clap);
  const auto events = audio.take_events();
  ASSERT_FALSE(events.empty());
  EXPECT_LE(events.size(), 8u);
  // The load was the oldest event, so it is among those dropped. The size is checked as a limit,
  // since fewer than eight may be left.
  for (const auto& e : events) EXPECT_EQ(e.event, "play");
  audio.pause(clap);
  const auto after = audio.take_events();
  // The list was emptied by the first taking, so the pause stands alone, and it still knows its
  // sound although the load event is long gone.
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].event, "pause");
}

}  // namespace
}  // namespace px
