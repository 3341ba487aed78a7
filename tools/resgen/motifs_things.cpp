// Everyday things that turn up in the children's answers.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/resgen/motif_parts.h"

namespace resgen::parts {

namespace {
constexpr double kPi = std::numbers::pi;
}

void sun_at(Crayon& c, Pt p, double s) {
  for (int i = 0; i < 12; ++i) {
    const double t = 2 * kPi * i / 12 + c.rng().uniform(-0.08, 0.08);
    c.line({p.x + s * 0.62 * std::cos(t), p.y + s * 0.62 * std::sin(t)},
           {p.x + s * std::cos(t), p.y + s * std::sin(t)}, rgb(0xf5a623), s * 0.07);
  }
  c.ellipse(p, s * 0.5, s * 0.5, rgb(0xffd23f), rgb(0xf08a00), s * 0.06);
}

void sun(Crayon& c) {
  sun_at(c, {0, 0}, 90);
  eye_at(c, {-15, -8}, 7);
  eye_at(c, {15, -8}, 7);
  c.stroke({{-18, 12}, {-8, 20}, {8, 20}, {18, 12}}, kInk, 4);
}

// Walks down the outer half circle from the top tip to the bottom one, then back up a half ellipse
// only 0.35 as wide. Both curves meet at the tips because the cosine is zero there. At the middle
// the body spans 0.35 to 1 times s: for moon() that is x from about 20 to 75, which is why its eye
// is at 40.
void crescent_at(Crayon& c, Pt p, double s, Colour colour) {
  std::vector<Pt> pts;
  for (int i = 0; i <= 20; ++i) {
    const double t = -kPi / 2 + kPi * i / 20;
    pts.push_back({p.x + s * std::cos(t), p.y + s * std::sin(t)});
  }
  for (int i = 20; i >= 0; --i) {
    const double t = -kPi / 2 + kPi * i / 20;
    pts.push_back({p.x + s * 0.35 * std::cos(t), p.y + s * std::sin(t)});
  }
  c.shape(pts, colour, darker(colour, 0.75), s * 0.05);
}

void moon(Crayon& c) {
  crescent_at(c, {-10, 0}, 85, rgb(0xfff3a0));
  eye_at(c, {40, -15}, 7);
  star_at(c, {-60, -60}, 18, rgb(0xffe066));
  star_at(c, {-70, 55}, 12, rgb(0xffe066));
}

// The outline is at least 1.5 wide so that small stars keep a visible edge: at s = 12 the ratio
// alone would give 0.96, while at 85 it gives 6.8.
void star_at(Crayon& c, Pt p, double s, Colour colour) {
  c.shape(star_points(p, s, s * 0.45), colour, darker(colour, 0.7), std::max(1.5, s * 0.08));
}

void star(Crayon& c) {
  star_at(c, {0, 5}, 85, rgb(0xffd23f));
  eye_at(c, {-18, 0}, 7);
  eye_at(c, {18, 0}, 7);
  c.stroke({{-12, 22}, {0, 30}, {12, 22}}, kInk, 4);
}

void cloud_at(Crayon& c, Pt p, double s, Colour colour) {
  std::vector<Pt> pts;
  // Bump centres as fractions of s, relative to p; each bump has a radius of 0.36 times s.
  const Pt bumps[] = {{-0.55, 0.1}, {-0.3, -0.2}, {0.05, -0.32}, {0.38, -0.15}, {0.6, 0.12}};
  for (int i = 0; i < 64; ++i) {
    const double t = 2 * kPi * i / 64;
    double best = 0;
    // The outline is the farthest of the bumps' circles in each direction: one puffy blob.
    for (const Pt& b : bumps) {
      const double bx = b.x * s, by = b.y * s, r = s * 0.36;
      // Distance along the ray to the point nearest the bump's centre.
      const double proj = bx * std::cos(t) + by * std::sin(t);
      // The squared radius minus the squared distance of the bump's centre from the ray; negative
      // means the ray misses this bump.
      const double disc = proj * proj - (bx * bx + by * by - r * r);
      // Adding the root picks the far crossing, where the ray leaves the circle.
      if (disc >= 0) best = std::max(best, proj + std::sqrt(disc));
    }
    // A lower limit for directions the bumps hardly reach. Straight down at s = 120 the farthest
    // crossing is only about 4 from the centre, which would cut a notch into the cloud; the limit
    // makes it 36, or 29 after the flattening by 0.8 below.
    best = std::max(best, s * 0.3);
    pts.push_back({p.x + best * std::cos(t), p.y + best * std::sin(t) * 0.8});
  }
  c.shape(pts, colour, darker(colour, 0.7), std::max(1.5, s * 0.04));
}

void cloud(Crayon& c) {
  cloud_at(c, {0, 0}, 120, rgb(0xf4f8ff));
  eye_at(c, {-20, 0}, 6);
  eye_at(c, {20, 0}, 6);
}

void rain(Crayon& c) {
  cloud_at(c, {0, -35}, 110, rgb(0xb8c4d6));
  for (int i = 0; i < 7; ++i) {
    const double x = -60 + i * 20;
    // Neighbouring drops alternate between y = 35 and y = 60, making two staggered rows.
    const double y = 35 + (i % 2) * 25;
    c.shape({{x, y - 14}, {x + 7, y + 4}, {x, y + 10}, {x - 7, y + 4}}, rgb(0x4a90e2), kNone, 0);
  }
}

void rainbow(Crayon& c) {
  const Colour bands[] = {rgb(0xe74c3c), rgb(0xf39c12), rgb(0xf1c40f),
                          rgb(0x2ecc71), rgb(0x3498db), rgb(0x8e44ad)};
  // The radius shrinks by 11 for each band, from 90 to 35, and the stroke is also 11 wide, so the
  // bands touch without gaps. Change both numbers together.
  for (int b = 0; b < 6; ++b) {
    std::vector<Pt> arc;
    const double r = 90 - b * 11;
    for (int i = 0; i <= 30; ++i) {
      // From pi to two pi the sine is negative, which is upwards here, so the arch stands on y =
      // 40.
      const double t = kPi + kPi * i / 30;
      arc.push_back({r * std::cos(t), 40 + r * std::sin(t)});
    }
    c.stroke(arc, bands[b], 11);
  }
  // The clouds come last to hide the outer bands' cut ends.
  cloud_at(c, {-80, 45}, 45, kWhite);
  cloud_at(c, {80, 45}, 45, kWhite);
}

void flower(Crayon& c) {
  c.limb({{0, 10}, {-4, 50}, {0, 95}}, rgb(0x3fa34d), 6, darker(rgb(0x3fa34d), 0.6));
  c.shape({{-2, 60}, {-40, 40}, {-30, 65}}, rgb(0x5cb85c), darker(rgb(0x5cb85c), 0.6), 3);
  const Colour petal = rgb(0xff6fa3);
  // Petal centres lie 32 from the flower's middle and also 32 from each other, so petals of radius
  // 22 overlap. They leave a hole of radius 10 in the middle, which the yellow disc drawn
  // afterwards covers.
  for (int i = 0; i < 6; ++i) {
    const double t = 2 * kPi * i / 6;
    c.ellipse({32 * std::cos(t), -30 + 32 * std::sin(t)}, 22, 22, petal, darker(petal, 0.7), 3);
  }
  c.ellipse({0, -30}, 20, 20, rgb(0xffd23f), rgb(0xe09a00), 3);
}

void tree(Crayon& c) {
  c.shape({{-14, 95}, {-10, 10}, {10, 10}, {16, 95}}, rgb(0x8b5a2b), darker(rgb(0x8b5a2b), 0.6), 4);
  const Colour leaves = rgb(0x4caf50);
  // The foliage is drawn after the trunk, and the two lower lobes reach below y = 10 there, hiding
  // the trunk's flat top.
  c.ellipse({-35, -10}, 45, 38, leaves, darker(leaves, 0.6), 4);
  c.ellipse({35, -10}, 45, 38, leaves, darker(leaves, 0.6), 4);
  c.ellipse({0, -50}, 55, 45, leaves, darker(leaves, 0.6), 4);
  for (const Pt& p : {Pt{-30, -20}, Pt{25, -45}, Pt{40, 5}}) c.dot(p, 7, rgb(0xe53935));
}

void house(Crayon& c) {
  c.shape({{-70, -10}, {70, -10}, {70, 85}, {-70, 85}}, rgb(0xffe0a3), kInk, kLine);
  c.shape({{-85, -5}, {0, -85}, {85, -5}}, rgb(0xd9534f), kInk, kLine);
  c.shape({{-15, 85}, {-15, 35}, {15, 35}, {15, 85}}, rgb(0x8b5a2b), kInk, 4);
  c.shape({{30, 10}, {58, 10}, {58, 38}, {30, 38}}, rgb(0x9fd3ff), kInk, 4);
  c.shape({{-58, 10}, {-30, 10}, {-30, 38}, {-58, 38}}, rgb(0x9fd3ff), kInk, 4);
}

void rocket(Crayon& c) {
  c.shape({{0, -95}, {28, -45}, {28, 45}, {-28, 45}, {-28, -45}}, rgb(0xeef2f5), kInk, kLine);
  c.shape({{-28, 10}, {-55, 55}, {-28, 45}}, rgb(0xd9534f), kInk, 4);
  c.shape({{28, 10}, {55, 55}, {28, 45}}, rgb(0xd9534f), kInk, 4);
  c.ellipse({0, -25}, 15, 15, rgb(0x5bc0de), kInk, 4);
  c.shape({{-18, 45}, {0, 95}, {18, 45}}, rgb(0xffa726), rgb(0xe65100), 4);
}

void boat(Crayon& c) {
  // The mast goes first, so the sails and the hull are laid over it and its foot meets the deck at
  // y = 30.
  c.limb({{0, 30}, {0, -90}}, rgb(0x8b5a2b), 5);
  c.shape({{5, -85}, {70, 15}, {5, 15}}, kWhite, kInk, 4);
  c.shape({{-5, -60}, {-55, 15}, {-5, 15}}, rgb(0xffd23f), kInk, 4);
  c.shape({{-85, 30}, {85, 30}, {55, 70}, {-55, 70}}, rgb(0xd9534f), kInk, kLine);
  wave_line(c, 80, -100, 100, rgb(0x3b8fd9), 6);
}

void heart(Crayon& c) {
  c.shape(heart_points({0, 0}, 180), rgb(0xe8334a), rgb(0xa01c2c), 6);
  c.stroke({{-45, -35}, {-30, -50}}, with_alpha(kWhite, 0.8), 8);
}

void crown(Crayon& c) {
  c.shape({{-80, 50}, {-85, -40}, {-45, 0}, {0, -60}, {45, 0}, {85, -40}, {80, 50}}, rgb(0xffc928),
          rgb(0xb8860b), kLine);
  c.dot({-40, 28}, 9, rgb(0xe53935));
  c.dot({0, 28}, 10, rgb(0x1e88e5));
  c.dot({40, 28}, 9, rgb(0x43a047));
}

void balloon(Crayon& c) {
  // The string starts at y = 35, the lowest point of the balloon; the balloon and then the knot
  // are drawn over that end.
  c.stroke({{0, 35}, {-10, 60}, {8, 80}, {-4, 98}}, kInk, 3);
  c.ellipse({0, -25}, 50, 60, rgb(0xff5c8a), darker(rgb(0xff5c8a), 0.7), 4);
  c.shape({{-8, 40}, {8, 40}, {0, 32}}, rgb(0xff5c8a), kInk, 3);
  c.stroke({{-25, -55}, {-32, -35}}, with_alpha(kWhite, 0.8), 7);
}

void tv(Crayon& c) {
  c.line({-30, -90}, {0, -55}, kInk, 4);
  c.line({35, -95}, {0, -55}, kInk, 4);
  c.shape({{-90, -55}, {90, -55}, {90, 70}, {-90, 70}}, rgb(0x8d6e63), kInk, kLine);
  c.shape({{-75, -42}, {50, -42}, {50, 58}, {-75, 58}}, rgb(0xdfe6e9), kInk, 4);
  c.dot({70, -25}, 6, kInk);
  c.dot({70, 0}, 6, kInk);
  // Five slanted bars, from x = -62 to 26. The last one ends at x = 34, inside the screen's right
  // edge at 50.
  for (double x = -62; x < 45; x += 22) c.line({x, -35}, {x + 8, 52}, kInk, 6);
}

void music_notes(Crayon& c) {
  const Colour note = rgb(0x5e35b1);
  c.ellipse({-45, 55}, 20, 15, note, kInk, 3);
  c.ellipse({35, 35}, 20, 15, note, kInk, 3);
  c.line({-27, 52}, {-27, -55}, kInk, 6);
  c.line({53, 32}, {53, -75}, kInk, 6);
  // The beam's corners lie on the tops of the two long stems, so move them together with the
  // stems.
  c.shape({{-27, -55}, {53, -75}, {53, -55}, {-27, -35}}, kInk, kInk, 3);
  c.ellipse({-70, -50}, 12, 9, rgb(0xe91e63), kInk, 3);
  c.line({-59, -52}, {-59, -95}, kInk, 4);
}

void cake(Crayon& c) {
  c.shape({{-80, 0}, {80, 0}, {80, 80}, {-80, 80}}, rgb(0xf8bbd0), kInk, kLine);
  c.stroke({{-80, 15}, {-55, 30}, {-30, 12}, {0, 30}, {30, 12}, {55, 30}, {80, 15}}, kWhite, 9);
  c.shape({{-60, -50}, {60, -50}, {60, 0}, {-60, 0}}, rgb(0xffe0b2), kInk, kLine);
  for (double x : {-30.0, 0.0, 30.0}) {
    c.line({x, -50}, {x, -78}, rgb(0x42a5f5), 7);
    // The flames reach up to y = -97, just inside the design square.
    c.ellipse({x, -88}, 5, 9, rgb(0xffb300), kNone, 0);
  }
  c.dot({-40, 50}, 6, rgb(0xe53935));
  c.dot({10, 60}, 6, rgb(0x43a047));
  c.dot({50, 45}, 6, rgb(0x1e88e5));
}

void barcode(Crayon& c) {
  c.shape({{-90, -60}, {90, -60}, {90, 60}, {-90, 60}}, kWhite, kInk, 4);
  double x = -75;
  int i = 0;
  // Every third bar is 9 wide and the others 4. The step depends on the bar just drawn, so three
  // bars take 15 + 10 + 10 = 35 units. That gives 13 bars, the last centred on x = 65, well inside
  // the frame.
  while (x < 75) {
    const double w = (i % 3 == 0) ? 9 : 4;
    c.line({x, -45}, {x, 35}, kInk, w);
    x += w + 6;
    ++i;
  }
}

void paintbrush(Crayon& c) {
  c.limb({{-80, 80}, {20, -20}}, rgb(0xc0392b), 14);
  c.shape({{10, -38}, {38, -10}, {20, 8}, {-8, -20}}, rgb(0xbdc3c7), kInk, 3);
  c.shape({{20, -35}, {75, -90}, {90, -75}, {35, -20}}, rgb(0x2ecc71), kInk, 4);
  c.stroke({{-90, -20}, {-60, -40}, {-30, -30}, {-10, -60}}, rgb(0x3498db), 10);
}

void lollipop(Crayon& c) {
  c.limb({{0, 20}, {0, 98}}, kWhite, 8, rgb(0x999999));
  c.ellipse({0, -30}, 58, 58, rgb(0xff80ab), rgb(0xc2185b), 5);
  std::vector<Pt> spiral;
  // The radius grows by 2.8 per radian, so the turns lie about 17.6 apart. The last point is at
  // about 49.6, which keeps the 6 wide stroke inside the disc of radius 58.
  for (int i = 0; i < 60; ++i) {
    const double t = i * 0.3;
    spiral.push_back({t * 2.8 * std::cos(t), -30 + t * 2.8 * std::sin(t)});
  }
  c.stroke(spiral, kWhite, 6);
}

void carrot(Crayon& c) {
  c.shape({{-30, -45}, {30, -45}, {0, 95}}, rgb(0xff8f1f), rgb(0xc75b00), kLine);
  // The marks start further right as the carrot narrows: at y = 40 the left edge is near -12 and
  // the mark begins at -7.
  for (double y : {-20.0, 10.0, 40.0}) c.line({-15 + y * 0.2, y}, {0, y + 4}, rgb(0xc75b00), 3);
  for (double dx : {-20.0, 0.0, 20.0}) c.limb({{0, -45}, {dx, -95}}, rgb(0x43a047), 7);
}

void ice_cream(Crayon& c) {
  c.shape({{-45, -5}, {45, -5}, {0, 95}}, rgb(0xe0b07a), rgb(0x9c6b30), kLine);
  c.line({-30, 15}, {20, 60}, rgb(0x9c6b30), 3);
  c.line({30, 15}, {-20, 60}, rgb(0x9c6b30), 3);
  // The scoops follow the cone because the lower one hangs over its rim, down to y = 7; the upper
  // scoop then overlaps the lower.
  c.ellipse({0, -35}, 50, 42, rgb(0xffc1e3), rgb(0xd81b60), 4);
  c.ellipse({0, -75}, 35, 28, rgb(0xfff3c4), rgb(0xc8a600), 4);
  c.dot({0, -108}, 9, rgb(0xe53935));
}

void apple(Crayon& c) {
  // The stalk begins at y = -55, inside the fruit, whose top is at -63; drawing the fruit
  // afterwards hides that end.
  c.limb({{0, -55}, {8, -85}}, rgb(0x6d4c41), 6);
  c.shape({{8, -70}, {50, -95}, {40, -65}}, rgb(0x43a047), kInk, 3);
  c.ellipse({0, 5}, 72, 68, rgb(0xe53935), rgb(0x9b1b1b), kLine);
  c.stroke({{-40, -25}, {-45, 0}}, with_alpha(kWhite, 0.7), 9);
}

void ball(Crayon& c) {
  c.ellipse({0, 0}, 80, 80, rgb(0xfafafa), kInk, kLine);
  // With radii as close as 28 and 24 the five-pointed star becomes an almost round patch; the
  // seams start at its outer radius and stop just short of the ball's edge.
  c.shape(star_points({0, 0}, 28, 24, 5), kInk, kInk, 2);
  for (int i = 0; i < 5; ++i) {
    const double t = -kPi / 2 + 2 * kPi * i / 5;
    c.line({28 * std::cos(t), 28 * std::sin(t)}, {78 * std::cos(t), 78 * std::sin(t)}, kInk, 4);
  }
}

}  // namespace resgen::parts
