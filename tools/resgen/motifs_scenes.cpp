// Small whole scenes for the sea and sky questions.
#include <cmath>
#include <numbers>

#include "tools/resgen/motif_parts.h"

namespace resgen::parts {

namespace {

constexpr Colour kSea = rgb(0x2f7dd1);

// Closed water area with its wavy surface around height top. The surface runs left to right, so
// the bottom corners must follow right first and then left; swapped, the outline would cross
// itself.
std::vector<Pt> sea_area(double top) {
  std::vector<Pt> pts;
  for (double x = -100; x <= 100; x += 5) pts.push_back({x, top + 6 * std::sin(x / 12)});
  pts.push_back({100, 100});
  pts.push_back({-100, 100});
  return pts;
}

}  // namespace

// Painted from back to front: sun, water, wave lines, fish, boat. The boat's sail overlaps the
// sun's disc, so it has to come after it.
void sea(Crayon& c) {
  sun_at(c, {55, -60}, 35);
  c.shape(sea_area(-15), kSea, darker(kSea, 0.7), 4);
  for (double y : {15.0, 45.0, 75.0}) wave_line(c, y, -90, 90, lighter(kSea, 0.5), 4);
  c.shape({{-70, 35}, {-40, 20}, {-20, 35}, {-40, 50}}, rgb(0xff9800), kInk, 3);
  c.shape({{-20, 35}, {-5, 22}, {-5, 48}}, rgb(0xff9800), kInk, 3);
  c.shape({{20, -15}, {80, -15}, {70, 0}, {30, 0}}, rgb(0xd9534f), kInk, 3);
  c.shape({{50, -15}, {50, -55}, {75, -18}}, kWhite, kInk, 3);
}

void waves(Crayon& c) {
  std::vector<Pt> curl;
  // The back of the wave rises from y = 40 to a crest near y = -70, a little left of the middle,
  // and falls to about y = 6 at x = 70. The next points turn back left to hollow out the front
  // under the lip.
  for (int i = 0; i <= 40; ++i) {
    const double t = i / 40.0;
    curl.push_back({-100 + 170 * t, 40 - 110 * std::sin(t * std::numbers::pi * 0.9)});
  }
  curl.push_back({40, -10});
  curl.push_back({30, 30});
  curl.push_back({100, 60});
  curl.push_back({100, 100});
  curl.push_back({-100, 100});
  c.shape(curl, kSea, darker(kSea, 0.6), kLine);
  c.stroke({{-60, -20}, {-20, -62}, {20, -68}, {55, -45}}, kWhite, 9);
  c.shape({{-100, 80}, {100, 70}, {100, 100}, {-100, 100}}, rgb(0xf3d48b), kNone, 0);
}

void sky(Crayon& c) {
  c.shape(rounded_rect_points({-95, -95, 190, 190}, 30), rgb(0x74b9ff), rgb(0x3b7dd8), 4);
  sun_at(c, {-35, -35}, 45);
  cloud_at(c, {35, 20}, 80, kWhite);
  c.stroke({{-60, 60}, {-50, 52}, {-40, 60}}, kInk, 3);
  c.stroke({{-30, 45}, {-22, 38}, {-14, 45}}, kInk, 3);
}

void night_sky(Crayon& c) {
  c.shape(rounded_rect_points({-95, -95, 190, 190}, 30), rgb(0x1a237e), rgb(0x0d1440), 4);
  crescent_at(c, {-30, -20}, 45, rgb(0xfff3a0));
  const Pt stars[] = {{40, -60}, {60, 10}, {10, 50}, {-60, 60}, {70, 65}, {-70, -70}};
  for (const Pt& s : stars) star_at(c, s, 12, rgb(0xffe066));
}

void moon_phases(Crayon& c) {
  const double xs[] = {-75, -25, 25, 75};
  for (int i = 0; i < 4; ++i) {
    const Pt p{xs[i], 0};
    c.ellipse(p, 22, 22, rgb(0x37474f), rgb(0x263238), 3);
    // Lit part grows from a thin crescent to the full disc.
    const double lit = (i + 1) / 4.0;
    std::vector<Pt> pts;
    for (int k = 0; k <= 20; ++k) {
      const double t = -std::numbers::pi / 2 + std::numbers::pi * k / 20;
      pts.push_back({p.x + 22 * std::cos(t), p.y + 22 * std::sin(t)});
    }
    // The way back up follows the border between light and dark, a half ellipse whose width is 22
    // * (1 - 2 * lit). For the four moons that gives 11, 0, -11 and -22: a crescent, a straight
    // edge, a bulge to the left and the full disc.
    for (int k = 20; k >= 0; --k) {
      const double t = -std::numbers::pi / 2 + std::numbers::pi * k / 20;
      pts.push_back({p.x + 22 * (1 - 2 * lit) * std::cos(t), p.y + 22 * std::sin(t)});
    }
    c.shape(pts, rgb(0xfff3a0), kNone, 0);
  }
  c.stroke({{-90, 45}, {90, 45}}, rgb(0xffb74d), 4);
  c.shape({{80, 35}, {95, 45}, {80, 55}}, rgb(0xffb74d), kNone, 0);
}

}  // namespace resgen::parts
