/*
 * Builds the timing text in memory: a fixed first line, then one line per word in the order given,
 * its text last, after six numbers.
 */
#include "narration/voice_timing.h"

namespace pondrix::narration {

std::string format_voice_timing(const std::vector<TimedWord>& words) {
  std::string out = "pondrix-voice 1\n";
  for (const TimedWord& w : words) {
    out += std::to_string(w.start_ms) + ' ' + std::to_string(w.end_ms) + ' ' +
           std::to_string(w.box.x) + ' ' + std::to_string(w.box.y) + ' ' + std::to_string(w.box.w) +
           ' ' + std::to_string(w.box.h) + ' ' + w.text + '\n';
  }
  return out;
}

}  // namespace pondrix::narration
