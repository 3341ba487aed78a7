// Start-up restarts the background music every 164 s: the track fills the period nearly
// and ends before the restart, so no two runs of it ever overlap. The answer sounds must
// load as well.
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include "tests/resources/decoded_sound.h"
#include "tests/resources/picture_file.h"

namespace resource_tests {
namespace {

using Audio = MixerTest;

TEST_F(Audio, BackgroundMusicEndsWithinTheRestartPeriod) {
  Mix_Music* music = Mix_LoadMUS((kResources / "music/BG_Music.mp3").c_str());
  ASSERT_NE(music, nullptr) << Mix_GetError();
  EXPECT_LE(Mix_MusicDuration(music), 164.0);
  EXPECT_GT(Mix_MusicDuration(music), 150.0);
  Mix_FreeMusic(music);
}

TEST_F(Audio, AnswerSoundsAreShortClips) {
  for (const char* file : {"sound/Claps.mp3", "sound/oh_ohhh.mp3"}) {
    SCOPED_TRACE(file);
    Mix_Music* sound = Mix_LoadMUS((kResources / file).c_str());
    ASSERT_NE(sound, nullptr) << Mix_GetError();
    const double seconds = Mix_MusicDuration(sound);
    EXPECT_GT(seconds, 0.5);
    EXPECT_LT(seconds, 3.0);
    Mix_FreeMusic(sound);
  }
}

}  // namespace
}  // namespace resource_tests
