/*
 * Plain points and boxes in double precision, with functions that return shape outlines as point
 * lists.
 */
#pragma once

#include <vector>

namespace resgen {

struct Pt {
  double x = 0, y = 0;
};

struct Box {
  double x = 0, y = 0, w = 0, h = 0;
  double cx() const { return x + w / 2; }
  double cy() const { return y + h / 2; }
  double right() const { return x + w; }
  double bottom() const { return y + h; }
  // Takes d off every side: 4 makes the box 8 narrower and 8 lower, about the same centre.
  Box inset(double d) const { return {x + d, y + d, w - 2 * d, h - 2 * d}; }
};

std::vector<Pt> ellipse_points(Pt centre, double rx, double ry, int count = 40,
                               double rotation = 0);
std::vector<Pt> rounded_rect_points(Box box, double radius);
std::vector<Pt> star_points(Pt centre, double outer, double inner, int spikes = 5);
std::vector<Pt> heart_points(Pt centre, double size);

}  // namespace resgen
