// The small pictures beside the facts of the truth posters.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/resgen/motif_parts.h"

namespace resgen::parts {

namespace {
constexpr double kPi = std::numbers::pi;
}

// s is half the width of the white. The pupil sits a little right of and below the middle, so the
// eye looks that way until the motif is mirrored. The outline never gets thinner than 1.5, which
// an s of 6 just reaches.
void eye_at(Crayon& c, Pt p, double s) {
  c.ellipse(p, s, s * 1.15, kWhite, kInk, std::max(1.5, s * 0.25));
  c.dot({p.x + s * 0.2, p.y + s * 0.15}, s * 0.55, kInk);
}

// Samples a sine every 4 units, 8 high either way and about 88 long. The phase counts from x0, so
// the line starts exactly at height y. From -90 to 90 that makes 46 points and about two waves; if
// x1 is less than x0 there are no points at all.
void wave_line(Crayon& c, double y, double x0, double x1, Colour colour, double width) {
  std::vector<Pt> pts;
  for (double x = x0; x <= x1; x += 4) pts.push_back({x, y + 8 * std::sin((x - x0) / 14)});
  c.stroke(pts, colour, width);
}

void fly(Crayon& c) {
  // The wings come before the body, which then covers their inner ends: each wing reaches 8 units
  // past the middle line.
  c.ellipse({-30, -35}, 38, 22, rgb(0xd6ecff, 0.8), rgb(0x607d8b), 3);
  c.ellipse({30, -35}, 38, 22, rgb(0xd6ecff, 0.8), rgb(0x607d8b), 3);
  c.ellipse({0, 10}, 26, 45, rgb(0x37474f), kInk, 4);
  c.ellipse({0, -45}, 20, 18, rgb(0x455a64), kInk, 4);
  c.dot({-10, -48}, 7, rgb(0xc62828));
  c.dot({10, -48}, 7, rgb(0xc62828));
  for (double y : {0.0, 20.0, 40.0}) {
    c.line({-24, y}, {-55, y + 15}, kInk, 3);
    c.line({24, y}, {55, y + 15}, kInk, 3);
  }
}

void sound_waves(Crayon& c) {
  c.shape({{-90, -25}, {-55, -25}, {-15, -65}, {-15, 65}, {-55, 25}, {-90, 25}}, rgb(0xffb74d),
          kInk, kLine);
  // Three arcs around the speaker's mouth at x = -15, with radii 45, 70 and 95. The angle runs to
  // 8/28 of pi, about 51 degrees, above and below the axis.
  for (int i = 1; i <= 3; ++i) {
    std::vector<Pt> arc;
    const double r = 20 + i * 25;
    for (int k = -8; k <= 8; ++k) {
      const double t = k * kPi / 28;
      arc.push_back({-15 + r * std::cos(t), r * std::sin(t)});
    }
    c.stroke(arc, rgb(0x1e88e5), 7);
  }
}

void bone(Crayon& c) {
  const Colour b = rgb(0xfaf3e0);
  c.limb({{-60, 35}, {60, -35}}, b, 26, rgb(0x8d7b5a));
  for (const Pt& p : {Pt{-75, 25}, Pt{-55, 55}, Pt{55, -55}, Pt{75, -25}}) {
    c.ellipse(p, 20, 20, b, rgb(0x8d7b5a), 4);
  }
  // Painted over the knobs in the bone's own colour to hide their outlines where they cross the
  // shaft. At 20 wide it is narrower than the shaft's 26, so the shaft keeps its edges.
  c.line({-55, 32}, {55, -32}, b, 20);
}

void leaf(Crayon& c) {
  std::vector<Pt> pts;
  // The upper edge, from the left tip to the right one; y grows downwards, so the sine is negated.
  for (int i = 0; i <= 20; ++i) {
    const double t = kPi * i / 20;
    pts.push_back({-80 + 160.0 * i / 20, -45 * std::sin(t)});
  }
  // The lower edge runs back from right to left. It skips i = 20 and i = 0 because both tips are
  // already in the list, which leaves 40 points in one closed outline.
  for (int i = 19; i > 0; --i) {
    const double t = kPi * i / 20;
    pts.push_back({-80 + 160.0 * i / 20, 45 * std::sin(t)});
  }
  c.shape(pts, rgb(0x66bb6a), rgb(0x2e7d32), kLine);
  c.line({-95, 10}, {75, 0}, rgb(0x2e7d32), 4);
  for (double x : {-45.0, -5.0, 35.0}) {
    c.line({x, 4}, {x + 22, -25}, rgb(0x2e7d32), 3);
    c.line({x, 4}, {x + 22, 30}, rgb(0x2e7d32), 3);
  }
}

void drop(Crayon& c) {
  std::vector<Pt> pts;
  for (int i = 0; i < 40; ++i) {
    const double t = 2 * kPi * i / 40;
    const double r = 60;
    const double y = 20 + r * std::sin(t);
    // Above the centre line at y = 20 the circle is squeezed towards the axis, by a third at its
    // top: at y = -40 the factor is 1 - 60/180. The lower half stays round.
    const double x = r * std::cos(t) * (y < 20 ? 1 - (20 - y) / 180.0 : 1);
    pts.push_back({x, y});
  }
  pts.insert(pts.begin() + 30, Pt{0, -95});
  c.shape(pts, rgb(0x42a5f5), rgb(0x1565c0), kLine);
  c.stroke({{-25, 10}, {-30, 35}}, with_alpha(kWhite, 0.8), 8);
}

void clock(Crayon& c) {
  c.ellipse({0, 0}, 85, 85, rgb(0xfff8e1), kInk, kLine + 1);
  for (int i = 0; i < 12; ++i) {
    const double t = 2 * kPi * i / 12;
    c.dot({70 * std::cos(t), 70 * std::sin(t)}, 5, kInk);
  }
  c.line({0, 0}, {0, -55}, kInk, 7);
  c.line({0, 0}, {40, 15}, rgb(0xe53935), 6);
}

void magnifier(Crayon& c) {
  // The handle starts about 71 units from the lens centre, beyond the ring's outer edge at 67, so
  // its line does not run behind the translucent glass.
  c.limb({{30, 30}, {85, 85}}, rgb(0x8b5a2b), 18);
  c.ellipse({-20, -20}, 62, 62, rgb(0xd6f0ff, 0.7), rgb(0x455a64), 10);
  c.stroke({{-55, -30}, {-40, -55}}, kWhite, 8);
}

void rock(Crayon& c) {
  c.shape({{-90, 60}, {-70, -10}, {-20, -50}, {40, -40}, {85, 10}, {90, 60}}, rgb(0x9e9e9e),
          rgb(0x555555), kLine);
  c.dot({-20, 10}, 8, rgb(0xffffff, 0.8));
  c.dot({20, 30}, 6, rgb(0xffffff, 0.8));
  c.dot({45, -5}, 7, rgb(0xffffff, 0.8));
}

void globe(Crayon& c) {
  c.ellipse({0, 0}, 88, 88, rgb(0x42a5f5), rgb(0x1565c0), kLine);
  c.shape({{-60, -40}, {-20, -60}, {0, -30}, {-20, 0}, {-50, 10}}, rgb(0x66bb6a), kNone, 0);
  c.shape({{10, 10}, {55, -10}, {70, 30}, {30, 65}, {10, 40}}, rgb(0x66bb6a), kNone, 0);
}

void eye(Crayon& c) {
  std::vector<Pt> pts;
  for (int i = 0; i <= 20; ++i) pts.push_back({-90 + 9.0 * i, -55 * std::sin(kPi * i / 20)});
  // Lower lid, walked back from right to left without repeating the two corners that the upper lid
  // already added.
  for (int i = 19; i > 0; --i) pts.push_back({-90 + 9.0 * i, 55 * std::sin(kPi * i / 20)});
  c.shape(pts, kWhite, kInk, kLine);
  c.ellipse({0, 0}, 38, 38, rgb(0x43a047), kInk, 4);
  c.dot({0, 0}, 17, kInk);
  c.dot({10, -10}, 6, kWhite);
}

void shield(Crayon& c) {
  c.shape({{-70, -80}, {70, -80}, {70, 0}, {0, 90}, {-70, 0}}, rgb(0x1e88e5), kInk, kLine);
  c.shape({{-40, -55}, {40, -55}, {40, 0}, {0, 55}, {-40, 0}}, rgb(0xffd23f), kNone, 0);
  c.stroke({{-20, -5}, {-3, 15}, {28, -30}}, kInk, 8);
}

void nose(Crayon& c) {
  c.ellipse({0, 0}, 85, 85, rgb(0xffe0b2), rgb(0xc58b4f), 4);
  c.stroke({{5, -60}, {-20, 25}, {20, 35}}, rgb(0x8d5524), 6);
  // Three wavy lines at y = -40, -15 and 10, entirely on the right half of the disc.
  for (int i = 0; i < 3; ++i) {
    const double y = -40 + i * 25;
    wave_line(c, y, 30, 80, with_alpha(rgb(0x78909c), 0.8), 4);
  }
}

void arrow(Crayon& c) {
  c.shape({{-85, -22}, {20, -22}, {20, -55}, {85, 0}, {20, 55}, {20, 22}, {-85, 22}}, rgb(0xff7043),
          kInk, kLine);
}

void ruler(Crayon& c) {
  c.shape({{-90, -28}, {90, -28}, {90, 28}, {-90, 28}}, rgb(0xffe082), kInk, kLine);
  for (int i = 0; i < 12; ++i) {
    // Twelve marks, 14 apart, run from -78 to 76 and stay inside the ends at 90 either way. Even
    // ones are 30 long and odd ones 16.
    const double x = -78 + i * 14;
    c.line({x, -28}, {x, i % 2 == 0 ? 2.0 : -12.0}, kInk, 3);
  }
}

void flag(Crayon& c) {
  c.limb({{-60, 95}, {-60, -90}}, rgb(0x8b5a2b), 7);
  c.shape({{-57, -85}, {10, -95}, {70, -70}, {20, -45}, {-57, -30}}, rgb(0xe53935), kInk, 4);
  // The mound comes last so that it covers the foot of the pole.
  c.shape({{-100, 95}, {-40, 60}, {0, 95}}, rgb(0x81c784), kNone, 0);
}

}  // namespace resgen::parts
