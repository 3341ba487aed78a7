#pragma once
// Sounds decoded whole by SDL2_mixer, the mixer the app plays them with, into 16-bit mono
// samples, and their levels in dB below full scale.

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace resource_tests {

inline constexpr double kFullScale = 32768.0;

inline double decibels(double level) {
  return 20 * std::log10(std::max(level, 1e-9) / kFullScale);
}

struct DecodedSound {
  std::vector<std::int16_t> samples;
  int rate = 0;

  // The mean power (RMS) of the stretch, or of the whole sound.
  double rms_db(int from_ms, int to_ms) const {
    const std::size_t from = index(from_ms), to = std::max(index(to_ms), from + 1);
    double sum = 0;
    for (std::size_t i = from; i < to && i < samples.size(); ++i)
      sum += double(samples[i]) * samples[i];
    return decibels(std::sqrt(sum / static_cast<double>(to - from)));
  }
  double rms_db() const { return rms_db(0, length_ms()); }
  double peak_db() const {
    int peak = 0;
    for (std::int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return decibels(peak);
  }
  int length_ms() const {
    return static_cast<int>(samples.size() * 1000 / static_cast<std::size_t>(rate));
  }
  std::size_t index(int ms) const {
    return static_cast<std::size_t>(ms) * static_cast<std::size_t>(rate) / 1000;
  }
};

// The mixer opened for 16-bit mono on the dummy audio driver.
class MixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16SYS, 1, 1024), 0) << Mix_GetError();
    Uint16 format = 0;
    int channels = 0;
    ASSERT_EQ(Mix_QuerySpec(&rate_, &format, &channels), 1);
    ASSERT_EQ(format, AUDIO_S16SYS);
    ASSERT_EQ(channels, 1);
  }
  void TearDown() override {
    Mix_CloseAudio();
    SDL_Quit();
  }

  // The whole file decoded into the mixer's own format.
  DecodedSound decode(const std::filesystem::path& file) const {
    DecodedSound sound;
    sound.rate = rate_;
    Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
    EXPECT_NE(chunk, nullptr) << file << ": " << Mix_GetError();
    if (chunk == nullptr) return sound;
    const auto* samples = reinterpret_cast<const std::int16_t*>(chunk->abuf);
    sound.samples.assign(samples, samples + chunk->alen / sizeof(std::int16_t));
    Mix_FreeChunk(chunk);
    return sound;
  }

 private:
  int rate_ = 0;
};

}  // namespace resource_tests
