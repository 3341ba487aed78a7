#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include <SDL_mixer.h>

#include "platform/backends/sdl/mixer_audio.h"
#include "platform/backends/sdl/recording_audio.h"
#include "tests/support/temp_dir.h"

namespace px {
namespace {

// A mono 16-bit WAV tone, long enough to be still playing when the test looks.
void write_tone(const std::filesystem::path& file, int seconds) {
  const uint32_t rate = 22050, samples = rate * seconds, data_bytes = samples * 2;
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + data_bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(data_bytes);
  for (uint32_t i = 0; i < samples; i++)
    u16(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 0.05))));
}

class MixerAudioTest : public ::testing::Test {
 protected:
  MixerAudioTest() { write_tone(dir / "music.wav", 10); }
  std::string music() { return (dir / "music.wav").string(); }
  test::TempDir dir;
};

TEST_F(MixerAudioTest, StreamsAndWholeSoundsPlayTogetherWithoutCuttingEachOtherOff) {
  MixerAudio audio;
  ASSERT_TRUE(audio.has_device()) << "run with SDL_AUDIODRIVER=dummy";
  // The music is played whole at launch and again as a stream at every restart.
  SoundId whole = audio.load(music(), "music/BG_Music.mp3", SoundMode::whole);
  SoundId stream1 = audio.load(music(), "music/BG_Music.mp3", SoundMode::stream);
  SoundId stream2 = audio.load(music(), "music/BG_Music.mp3", SoundMode::stream);
  audio.play(whole);
  audio.play(stream1);
  audio.play(stream2);
  EXPECT_TRUE(audio.playing(whole));
  EXPECT_TRUE(audio.playing(stream1));
  EXPECT_TRUE(audio.playing(stream2));

  audio.pause(stream1);
  EXPECT_FALSE(audio.playing(stream1));
  EXPECT_TRUE(audio.playing(whole));
  EXPECT_TRUE(audio.playing(stream2));
  audio.resume(stream1);
  EXPECT_TRUE(audio.playing(stream1));

  audio.release(whole);
  EXPECT_FALSE(audio.playing(whole));
  EXPECT_TRUE(audio.playing(stream1));
}

// The music restart stops the run before it: a stopped sound stays silent through a
// resume (the mute's undo), leaves the others playing, and can be played again.
TEST_F(MixerAudioTest, AStoppedSoundStaysSilentUntilPlayedAgain) {
  MixerAudio audio;
  ASSERT_TRUE(audio.has_device());
  SoundId whole = audio.load(music(), "music/BG_Music.mp3", SoundMode::whole);
  SoundId stream = audio.load(music(), "music/BG_Music.mp3", SoundMode::stream);
  audio.play(whole);
  audio.play(stream);
  audio.stop(whole);
  EXPECT_FALSE(audio.playing(whole));
  EXPECT_TRUE(audio.playing(stream));
  audio.pause(whole);
  audio.resume(whole);
  EXPECT_FALSE(audio.playing(whole));
  audio.play(whole);
  EXPECT_TRUE(audio.playing(whole));
  EXPECT_TRUE(audio.playing(stream));
}

// A page's narration is a voice: the next page's voice ends it, while the music and the
// answer sounds play on, and more sounds than channels never take the voice's channel.
TEST_F(MixerAudioTest, AVoiceEndsTheVoiceBeforeItAndNothingElse) {
  MixerAudio audio;
  ASSERT_TRUE(audio.has_device());
  SoundId music_whole = audio.load(music(), "music/BG_Music.mp3", SoundMode::whole);
  SoundId first = audio.load(music(), "Free Ch Img/Zebra/pdx1_voice.mp3", SoundMode::voice);
  SoundId second = audio.load(music(), "Free Ch Img/Zebra/pdx2_voice.mp3", SoundMode::voice);
  audio.play(music_whole);
  audio.play(first);
  EXPECT_TRUE(audio.playing(first));
  std::vector<SoundId> claps;
  for (int i = 0; i < 12; i++) {
    claps.push_back(audio.load(music(), "sound/Claps.mp3", SoundMode::whole));
    audio.play(claps.back());
  }
  EXPECT_TRUE(audio.playing(first));

  audio.play(second);
  EXPECT_TRUE(audio.playing(second));
  EXPECT_FALSE(audio.playing(first));
  EXPECT_TRUE(audio.playing(music_whole));
  for (SoundId clap : claps) EXPECT_TRUE(audio.playing(clap));
  // Stopping the voice that was ended leaves the one that plays alone.
  audio.stop(first);
  EXPECT_TRUE(audio.playing(second));
}

// The channel volumes of the sounds playing now, in channel order.
std::vector<int> playing_volumes() {
  std::vector<int> volumes;
  for (int ch = 0; ch < Mix_AllocateChannels(-1); ch++)
    if (Mix_Playing(ch)) volumes.push_back(Mix_Volume(ch, -1));
  return volumes;
}

// The music steps back under a voice: a sound's volume fades on the loop's clock, stays
// through a stop and a new play, and goes with the sound, not with its channel.
TEST_F(MixerAudioTest, AVolumeFadesOnTheClockAndStaysWithItsSound) {
  MixerAudio audio;
  ASSERT_TRUE(audio.has_device());
  SoundId tune = audio.load(music(), "music/BG_Music.mp3", SoundMode::whole);
  audio.play(tune);
  ASSERT_TRUE(audio.playing(tune));  // decoded and started
  audio.pump(1000);
  EXPECT_EQ(playing_volumes(), std::vector<int>{MIX_MAX_VOLUME});

  audio.set_volume(tune, 0.25f, 300);
  audio.pump(1150);
  EXPECT_EQ(playing_volumes(), std::vector<int>{80});  // halfway from 128 to 32
  audio.pump(1300);
  EXPECT_EQ(playing_volumes(), std::vector<int>{32});

  // Its channel, free again, gives the next sound that sound's own volume.
  audio.stop(tune);
  SoundId clap = audio.load(music(), "sound/Claps.mp3", SoundMode::whole);
  audio.play(clap);
  ASSERT_TRUE(audio.playing(clap));
  EXPECT_EQ(playing_volumes(), std::vector<int>{MIX_MAX_VOLUME});
  audio.stop(clap);
  audio.play(tune);
  EXPECT_EQ(playing_volumes(), std::vector<int>{32});
  audio.set_volume(tune, 1, 0);
  EXPECT_EQ(playing_volumes(), std::vector<int>{MIX_MAX_VOLUME});
}

TEST_F(MixerAudioTest, MoreSoundsThanChannelsAllPlay) {
  MixerAudio audio;
  ASSERT_TRUE(audio.has_device());
  std::vector<SoundId> ids;
  for (int i = 0; i < 20; i++) {
    ids.push_back(audio.load(music(), "sound/tap.wav", SoundMode::whole));
    audio.play(ids.back());
  }
  for (SoundId id : ids) EXPECT_TRUE(audio.playing(id)) << id;
}

TEST_F(MixerAudioTest, SoundsThatCannotLoadStillGetIdsAndStaySilent) {
  std::ofstream(dir / "broken.mp3") << "not a sound";
  MixerAudio audio;
  SoundId missing =
      audio.load((dir / "missing.mp3").string(), "music/missing.mp3", SoundMode::whole);
  SoundId broken = audio.load((dir / "broken.mp3").string(), "music/broken.mp3", SoundMode::stream);
  EXPECT_NE(missing, broken);
  audio.play(missing);
  audio.pause(broken);
  audio.resume(broken);
  EXPECT_FALSE(audio.playing(missing));
  EXPECT_FALSE(audio.playing(broken));
}

// The file is a pipe that gets its bytes only after load() has returned (or after five
// seconds, so that a load that waits for its file ends all the same): a load that
// decoded on the caller's thread could not return first.
TEST_F(MixerAudioTest, LoadingReturnsBeforeTheFileIsDecoded) {
  MixerAudio audio;
  ASSERT_TRUE(audio.has_device());
  const auto pipe = dir / "slow.wav";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::atomic<bool> loaded{false}, gave_up{false};
  // The decoder may give up on a pipe and close it before the writer is done.
  const auto earlier_handler = std::signal(SIGPIPE, SIG_IGN);
  std::thread writer([&] {
    const int fd = open(pipe.c_str(), O_WRONLY);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!loaded && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    gave_up = !loaded;
    std::ifstream tone(music(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(tone), {}};
    if (fd >= 0) {
      [[maybe_unused]] const auto written = write(fd, bytes.data(), bytes.size());
      close(fd);
    }
  });
  SoundId id = audio.load(pipe.string(), "music/slow.wav", SoundMode::whole);
  loaded = true;
  audio.play(id);
  audio.playing(id);  // waits for the decoding, whatever it makes of a pipe
  writer.join();
  std::signal(SIGPIPE, earlier_handler);
  EXPECT_FALSE(gave_up) << "load() waited for the file";
}

TEST_F(MixerAudioTest, PlayedAndPausedWhileDecodingStartsPausedWhenReady) {
  MixerAudio audio;
  ASSERT_TRUE(audio.has_device());
  SoundId paused = audio.load(music(), "music/BG_Music.mp3", SoundMode::whole);
  SoundId released = audio.load(music(), "music/BG_Music.mp3", SoundMode::whole);
  audio.play(paused);
  audio.pause(paused);
  audio.play(released);
  audio.release(released);  // before its decoding is done: nothing is left to start
  EXPECT_FALSE(audio.playing(paused));
  EXPECT_FALSE(audio.playing(released));
  audio.resume(paused);
  EXPECT_TRUE(audio.playing(paused));
}

TEST_F(MixerAudioTest, NoAudioDeviceMeansSilenceNotFailure) {
  const char* before = std::getenv("SDL_AUDIODRIVER");
  std::string saved = before ? before : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  {
    MixerAudio audio;
    EXPECT_FALSE(audio.has_device());
    SoundId id = audio.load(music(), "music/BG_Music.mp3", SoundMode::whole);
    EXPECT_GT(id, 0);
    audio.play(id);
    audio.pause(id);
    audio.resume(id);
    EXPECT_FALSE(audio.playing(id));
    audio.release(id);
  }
  if (before)
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_AUDIODRIVER");
}

// The browser's audio: the mixer is heard, and every call is recorded for the driver's
// `audio` with the mixer's own ids; whether a sound plays is the mixer's answer.
TEST_F(MixerAudioTest, RecordingOverTheMixerPassesEveryCallOnAndRecordsIt) {
  MixerAudio mixer;
  ASSERT_TRUE(mixer.has_device()) << "run with SDL_AUDIODRIVER=dummy";
  RecordingAudio audio(mixer);
  write_tone(dir / "clap.wav", 1);
  SoundId song = audio.load(music(), "music/BG_Music.mp3", SoundMode::whole);
  SoundId clap = audio.load((dir / "clap.wav").string(), "sound/Claps.mp3", SoundMode::stream);
  audio.play(song);
  audio.play(clap);
  EXPECT_TRUE(mixer.playing(song));
  EXPECT_TRUE(mixer.playing(clap));
  audio.pause(song);
  EXPECT_FALSE(mixer.playing(song));
  EXPECT_FALSE(audio.playing(song));
  audio.resume(song);
  EXPECT_TRUE(audio.playing(song));
  audio.stop(clap);
  EXPECT_FALSE(mixer.playing(clap));
  audio.release(clap);

  struct Seen {
    std::string event, path, mode;
    SoundId handle;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
  for (const auto& e : audio.take_events()) seen.push_back({e.event, e.path, e.mode, e.handle});
  const std::vector<Seen> expected = {{"load", "music/BG_Music.mp3", "whole", song},
                                      {"load", "sound/Claps.mp3", "stream", clap},
                                      {"play", "music/BG_Music.mp3", "whole", song},
                                      {"play", "sound/Claps.mp3", "stream", clap},
                                      {"pause", "music/BG_Music.mp3", "whole", song},
                                      {"resume", "music/BG_Music.mp3", "whole", song},
                                      {"stop", "sound/Claps.mp3", "stream", clap}};
  EXPECT_EQ(seen, expected);
  // A sound that ended by itself is no longer playing, though nothing stopped it.
  SoundId short_tone = audio.load((dir / "clap.wav").string(), "sound/Claps.mp3", SoundMode::whole);
  audio.play(short_tone);
  for (int i = 0; i < 400 && audio.playing(short_tone); i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(audio.playing(short_tone));
}

}  // namespace
}  // namespace px
