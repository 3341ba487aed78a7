#pragma once

#include <algorithm>
#include <cstdint>

namespace resgen {

struct Colour {
  double r = 0, g = 0, b = 0, a = 1;
};

constexpr Colour rgb(std::uint32_t hex, double alpha = 1.0) {
  return {((hex >> 16) & 0xff) / 255.0, ((hex >> 8) & 0xff) / 255.0, (hex & 0xff) / 255.0, alpha};
}

constexpr Colour with_alpha(Colour c, double alpha) {
  return {c.r, c.g, c.b, alpha};
}

// Mixes towards black (f < 1) keeping the alpha.
constexpr Colour darker(Colour c, double f) {
  return {c.r * f, c.g * f, c.b * f, c.a};
}

// Mixes towards white by f in [0, 1].
constexpr Colour lighter(Colour c, double f) {
  return {c.r + (1 - c.r) * f, c.g + (1 - c.g) * f, c.b + (1 - c.b) * f, c.a};
}

constexpr Colour kWhite = rgb(0xffffff);
constexpr Colour kBlack = rgb(0x222222);
constexpr Colour kNone = {0, 0, 0, 0};

}  // namespace resgen
