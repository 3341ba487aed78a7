#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace resgen {

// How far an encoded picture may stray from the picture it encodes, in steps of one 8-bit
// channel. The eye misses a small change where the picture is busy (crayon hatching, the
// soft edge of a stroke) long before it misses one on an even wash, where a step shows as a
// band; so a pixel whose neighbours all match it is held to the flat bound, and any other
// pixel to the largest step to a neighbour, within the textured bound.
struct ErrorBound {
  int textured = 0;
  int flat = 0;
};

// The largest change of one channel between two straight RGBA pixels as a screen shows them,
// over a black and over a white backdrop: any backdrop between the two changes no more.
inline int drawn_difference(const std::uint8_t* a, const std::uint8_t* b) {
  const int alpha_change = a[3] - b[3];
  int largest = 0;
  for (int c = 0; c < 3; ++c) {
    const int premultiplied = a[c] * a[3] - b[c] * b[3];
    const int over_black = (premultiplied + (premultiplied >= 0 ? 127 : -127)) / 255;
    largest = std::max({largest, std::abs(over_black), std::abs(over_black - alpha_change)});
  }
  return largest;
}

}  // namespace resgen
