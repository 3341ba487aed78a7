#pragma once
// Every sound the app plays stands at one loudness: the mean power (RMS) of the whole sound at
// kSoundLevelDbfs, the level tools/make_sounds gives the music and the answer sounds. Speech
// peaks further above its mean than music does: its loudest moments are first brought closer
// to its mean (a gentle compressor), and a page whose peaks would still pass the ceiling is
// left as loud as the ceiling allows, a little short of the level.

#include <cstdint>
#include <string>
#include <vector>

namespace pondrix::narration {

inline constexpr double kSoundLevelDbfs = -20;
// Room for the MP3 encoder's overshoot below -1 dBFS.
inline constexpr double kPeakCeilingDbfs = -2;

struct SoundLevel {
  double rms_dbfs = -120;
  double peak_dbfs = -120;
};

// Of 16-bit samples; silence is at -120 dBFS.
SoundLevel level_of(const std::vector<int16_t>& samples);

// The gain in dB that brings a sound of that level to kSoundLevelDbfs, or to the ceiling.
double gain_to_sound_level(const SoundLevel& level);

// A compressor's transfer curve for a sound of that level, as sox's compand takes it
// ("in,out,in,out,..." in dBFS): unchanged up to 6 dB above its mean, from there to full
// scale 14 dB of input give 6 of output.
std::string peak_compression(const SoundLevel& level);

}  // namespace pondrix::narration
