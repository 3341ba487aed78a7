/*
 * Measures samples as RMS and peak in dBFS, and from that pair works out both the gain towards the
 * common level and the compressor curve whose knee follows the mean.
 */
#include "narration/voice_level.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace pondrix::narration {
namespace {

constexpr double kFullScale = 32768.0;
// Also the default of both SoundLevel fields, so an empty sound reads as silence.
constexpr double kSilenceDbfs = -120;
constexpr double kKneeAboveMeanDb = 6;
constexpr double kCompressionRatio = 14.0 / 6.0;
constexpr double kFloorDbfs = -90;

std::string decibel_text(double db) {
  char text[16];
  // to_chars ignores the locale: a decimal comma would clash with the commas that separate the
  // curve's values.
  const auto done = std::to_chars(text, text + sizeof text, db, std::chars_format::fixed, 2);
  return std::string(text, done.ptr);
}

double dbfs(double level) {
  // Zero has no logarithm, so it is caught before log10.
  return level <= 0 ? kSilenceDbfs : std::max(kSilenceDbfs, 20 * std::log10(level / kFullScale));
}

}  // namespace

SoundLevel level_of(const std::vector<int16_t>& samples) {
  if (samples.empty()) return {};
  double power = 0;
  int peak = 0;
  for (const int16_t s : samples) {
    power += static_cast<double>(s) * s;
    peak = std::max(peak, std::abs(static_cast<int>(s)));
  }
  return {dbfs(std::sqrt(power / static_cast<double>(samples.size()))), dbfs(peak)};
}

double gain_to_sound_level(const SoundLevel& level) {
  // Silence would otherwise ask for 100 dB of gain.
  if (level.rms_dbfs <= kSilenceDbfs) return 0;
  // The smaller gain wins: RMS -26 and peak -5 allow 6 and 3 dB, so 3 is returned.
  return std::min(kSoundLevelDbfs - level.rms_dbfs, kPeakCeilingDbfs - level.peak_dbfs);
}

std::string peak_compression(const SoundLevel& level) {
  // The curve ends at full scale, the loudest input there is.
  const double knee = std::min(0.0, level.rms_dbfs + kKneeAboveMeanDb);
  // For a mean of -20 the knee is at -14, and full scale comes out at -14 * (1 - 6/14) = -8.
  const double points[] = {kFloorDbfs, kFloorDbfs, knee,
                           knee,       0,          knee * (1 - 1 / kCompressionRatio)};
  std::string curve;
  for (const double point : points) {
    if (!curve.empty()) curve += ',';
    curve += decibel_text(point);
  }
  return curve;
}

}  // namespace pondrix::narration
