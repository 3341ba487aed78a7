/*
 * Turns simple shapes into lists of outline points, which the drawing code passes on as polygons.
 * Each function steps an angle and returns the points in order, without adding the first again at
 * the end. As y grows downwards, they run clockwise on the screen.
 */
#include "tools/resgen/geometry.h"

#include <cmath>
#include <numbers>

namespace resgen {

std::vector<Pt> ellipse_points(Pt centre, double rx, double ry, int count, double rotation) {
  std::vector<Pt> pts;
  const double cs = std::cos(rotation);
  const double sn = std::sin(rotation);
  for (int i = 0; i < count; ++i) {
    const double t = 2 * std::numbers::pi * i / count;
    const double x = rx * std::cos(t);
    const double y = ry * std::sin(t);
    pts.push_back({centre.x + x * cs - y * sn, centre.y + x * sn + y * cs});
  }
  return pts;
}

std::vector<Pt> rounded_rect_points(Box b, double r) {
  std::vector<Pt> pts;
  const Pt corners[4] = {{b.right() - r, b.y + r},
                         {b.right() - r, b.bottom() - r},
                         {b.x + r, b.bottom() - r},
                         {b.x + r, b.y + r}};
  for (int c = 0; c < 4; ++c) {
    // Seven points per quarter turn, both ends included. Corner 0 sweeps from -90 to 0 degrees,
    // and the gap to the next corner's first point is the straight side.
    for (int i = 0; i <= 6; ++i) {
      const double t = std::numbers::pi / 2 * (c - 1 + i / 6.0);
      pts.push_back({corners[c].x + r * std::cos(t), corners[c].y + r * std::sin(t)});
    }
  }
  return pts;
}

std::vector<Pt> star_points(Pt c, double outer, double inner, int spikes) {
  std::vector<Pt> pts;
  for (int i = 0; i < 2 * spikes; ++i) {
    const double t = -std::numbers::pi / 2 + std::numbers::pi * i / spikes;
    const double r = (i % 2 == 0) ? outer : inner;
    pts.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
  }
  return pts;
}

std::vector<Pt> heart_points(Pt c, double s) {
  std::vector<Pt> pts;
  for (int i = 0; i < 48; ++i) {
    const double t = 2 * std::numbers::pi * i / 48;
    // This x runs from -16 to 16, so dividing by 32 makes the heart s wide.
    const double x = 16 * std::pow(std::sin(t), 3);
    const double y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
    pts.push_back({c.x + x * s / 32, c.y - y * s / 32});
  }
  return pts;
}

}  // namespace resgen
