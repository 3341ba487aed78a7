// Every sound the app plays stands at one loudness with the music: the answer sounds and
// every built-in page's narration have the music's mean power (RMS) over the whole sound, so
// that no effect jumps out over the music and no voice is lost under it (the music is
// lowered while a voice plays).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/resources/decoded_sound.h"
#include "tests/resources/picture_file.h"

namespace resource_tests {
namespace {

namespace fs = std::filesystem;

constexpr double kMusicLevelDb = -20;
constexpr double kSameLoudnessDb = 1;

using SoundLevels = MixerTest;

std::vector<fs::path> builtin_voices() {
  std::vector<fs::path> voices;
  for (const char* name : kBuiltinFolders)
    for (const auto& entry : fs::directory_iterator(kResources / "Free Ch Img" / name))
      if (entry.path().filename().string().ends_with("_voice.mp3")) voices.push_back(entry.path());
  return voices;
}

TEST_F(SoundLevels, EverySoundIsAsLoudAsTheMusic) {
  const double music = decode(kResources / "music/BG_Music.mp3").rms_db();
  EXPECT_NEAR(music, kMusicLevelDb, kSameLoudnessDb);
  std::vector<fs::path> sounds = {kResources / "sound/Claps.mp3", kResources / "sound/oh_ohhh.mp3"};
  const auto voices = builtin_voices();
  ASSERT_GE(voices.size(), 80u);
  sounds.insert(sounds.end(), voices.begin(), voices.end());
  for (const fs::path& sound : sounds)
    EXPECT_NEAR(decode(sound).rms_db(), music, kSameLoudnessDb) << sound;
}

}  // namespace
}  // namespace resource_tests
