// Sounds whose files arrive after the app asked for them, or that were asked for before
// the device was open: what the app did meanwhile reaches the device once both are
// there, and nothing of a sound stopped or released before; sounds that are here, or
// not coming, go to an open device at once.

#include "platform/on_demand_audio.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/backends/sdl/recording_audio.h"
#include "tests/support/temp_dir.h"

namespace px {
namespace {

// Taking the events empties the device's list, so each call gives only what happened since the
// last one; the checks for silence rely on that.
std::vector<std::string> events(RecordingAudio& device) {
  std::vector<std::string> names;
  for (const auto& e : device.take_events()) names.push_back(e.event + " " + e.path);
  return names;
}

// The temporary stream closes at the end of the statement, so the file is complete before the next
// pump looks for it.
void arrive(const std::filesystem::path& file) {
  std::ofstream(file) << "ID3 not really music";
}

struct Case {
  const char* what;
  // Runs between load and arrival, with an id the app already holds though the device knows
  // nothing of the sound.
  std::function<void(Audio&, SoundId)> meanwhile;
  std::vector<std::string> after_arrival;
};

TEST(OnDemandAudio, WhatTheAppDidMeanwhileHappensWhenTheFileArrives) {
  const Case cases[] = {
      {"played",
       [](Audio& a, SoundId id) { a.play(id); },
       {"load music/track.mp3", "play music/track.mp3"}},
      {"played, then paused",
       [](Audio& a, SoundId id) {
         a.play(id);
         a.pause(id);
       },
       {"load music/track.mp3", "play music/track.mp3", "pause music/track.mp3"}},
      {"played, paused and resumed",
       [](Audio& a, SoundId id) {
         // Only the state reached counts: paused and then resumed ends as playing, so the device
         // gets a single play and no pause.
         a.play(id);
         a.pause(id);
         a.resume(id);
       },
       {"load music/track.mp3", "play music/track.mp3"}},
      {"played, then stopped",
       [](Audio& a, SoundId id) {
         a.play(id);
         a.stop(id);
       },
       {"load music/track.mp3"}},
      {"played and lowered (a page read aloud over the music)",
       [](Audio& a, SoundId id) {
         a.play(id);
         // The volume must reach the device before the play, the reverse of the calls here, or the
         // sound would start before it is lowered.
         a.set_volume(id, 0.25f, 100);
       },
       {"load music/track.mp3", "volume music/track.mp3", "play music/track.mp3"}},
      {"only loaded", [](Audio&, SoundId) {}, {"load music/track.mp3"}},
      {"released", [](Audio& a, SoundId id) { a.release(id); }, {}},
  };
  for (const Case& c : cases) {
    test::TempDir folder;
    const auto file = folder / "track.mp3";
    RecordingAudio device;
    // The callback answers whether a missing file is still to come; true keeps the sound waiting
    // until a pump finds the file.
    OnDemandAudio audio([&](const std::string& f) { return f == file.string(); });
    audio.attach_device(device);
    const SoundId id = audio.load(file.string(), "music/track.mp3", SoundMode::stream);
    c.meanwhile(audio, id);
    audio.pump();
    EXPECT_TRUE(events(device).empty()) << c.what << ": the device heard of it before the file";
    EXPECT_FALSE(audio.playing(id)) << c.what;
    arrive(file);
    audio.pump();
    EXPECT_EQ(events(device), c.after_arrival) << c.what;
    audio.pump();
    EXPECT_TRUE(events(device).empty()) << c.what << ": loaded twice";
  }
}

TEST(OnDemandAudio, AfterTheFileArrivedCallsGoStraightToTheDevice) {
  test::TempDir folder;
  const auto file = folder / "claps.mp3";
  RecordingAudio device;
  OnDemandAudio audio([](const std::string&) { return true; });
  audio.attach_device(device);
  const SoundId id = audio.load(file.string(), "sound/claps.mp3", SoundMode::whole);
  arrive(file);
  audio.pump();
  // Discards the load event, so the check below sees only later calls. No pump follows, as play
  // and pause must get through by themselves.
  events(device);
  audio.play(id);
  EXPECT_TRUE(audio.playing(id));
  audio.pause(id);
  EXPECT_EQ(events(device),
            (std::vector<std::string>{"play sound/claps.mp3", "pause sound/claps.mp3"}));
}

TEST(OnDemandAudio, FilesHereOrNotComingGoToTheDeviceAtOnce) {
  test::TempDir folder;
  const auto here = folder / "here.mp3";
  arrive(here);
  RecordingAudio device;
  OnDemandAudio audio([](const std::string&) { return false; });
  audio.attach_device(device);
  audio.play(audio.load(here.string(), "sound/here.mp3", SoundMode::whole));
  // The callback says false, so this missing file is not waited for: the device gets its load and
  // play at once, in the order of the calls and without a pump.
  audio.play(audio.load((folder / "gone.mp3").string(), "sound/gone.mp3", SoundMode::whole));
  EXPECT_EQ(events(device),
            (std::vector<std::string>{"load sound/here.mp3", "play sound/here.mp3",
                                      "load sound/gone.mp3", "play sound/gone.mp3"}));
}

// The browser opens its audio device after the first frame; the music loaded and
// played at start reaches it then, a sound released before never does.
TEST(OnDemandAudio, SoundsAskedForBeforeTheDeviceOpensReachItWhenItDoes) {
  test::TempDir folder;
  const auto music = folder / "music.mp3";
  const auto claps = folder / "claps.mp3";
  arrive(music);
  arrive(claps);
  OnDemandAudio audio([](const std::string&) { return false; });
  const SoundId track = audio.load(music.string(), "music/music.mp3", SoundMode::whole);
  audio.play(track);
  // Released while no device is open, so not even its load may show up later. Both files exist,
  // which leaves the device as the only thing waited for.
  audio.release(audio.load(claps.string(), "sound/claps.mp3", SoundMode::whole));
  // With no device attached this pump has nowhere to hand the track, so playing stays false
  // although play was called.
  audio.pump();
  EXPECT_FALSE(audio.playing(track));
  RecordingAudio device;
  audio.attach_device(device);
  audio.pump();
  EXPECT_EQ(events(device),
            (std::vector<std::string>{"load music/music.mp3", "play music/music.mp3"}));
  EXPECT_TRUE(audio.playing(track));
}

}  // namespace
}  // namespace px
