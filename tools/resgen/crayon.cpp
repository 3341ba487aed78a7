/*
 * Turns point lists into wax-crayon strokes and scribbled fills on a Cairo context. Lines and fill
 * edges are first cut into short steps, then shifted by a random drift, then traced and painted;
 * fills get hatching on top. All randomness comes from one generator, so the order and number of
 * calls decide the picture. The hand's settings scale these effects and count from the next call
 * on.
 */
#include "tools/resgen/crayon.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace resgen {

namespace {

constexpr double kStep = 9.0;  // spacing of the wobble points along a line

// Adds points along each edge so the wobble can bend long straight edges too.
std::vector<Pt> resample(const std::vector<Pt>& pts, bool closed) {
  std::vector<Pt> out;
  // An open path needs at least one point, or the subtraction wraps around; stroke() and fill()
  // turn away shorter lists beforehand.
  const std::size_t edges = closed ? pts.size() : pts.size() - 1;
  for (std::size_t i = 0; i < edges; ++i) {
    const Pt a = pts[i];
    const Pt b = pts[(i + 1) % pts.size()];
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    // An edge of 100 gets 11 steps of about 9.1, while one shorter than 18 stays a single step.
    const int n = std::max(1, static_cast<int>(len / kStep));
    // Stops before the edge's end point, which the next edge adds as its start; an open path gets
    // its last point after the loop.
    for (int k = 0; k < n; ++k) {
      const double t = static_cast<double>(k) / n;
      out.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
    }
  }
  if (!closed) out.push_back(pts.back());
  return out;
}

}  // namespace

void set_colour(cairo_t* cr, Colour c) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

std::vector<Pt> Crayon::wobble(const std::vector<Pt>& pts, bool closed, double amount) {
  std::vector<Pt> out = resample(pts, closed);
  // A damped random walk: neighbouring points move together, as a hand drifts.
  double dx = 0, dy = 0;
  for (Pt& p : out) {
    // Keeping 60% of the last shift holds the drift within amount / (1 - 0.6), so at amount 1 no
    // point moves more than 2.5 along either axis.
    dx = 0.6 * dx + rng_.uniform(-amount, amount);
    dy = 0.6 * dy + rng_.uniform(-amount, amount);
    p.x += dx;
    p.y += dy;
  }
  return out;
}

// Reads the first point unchecked, so callers must pass a list that is not empty.
void Crayon::trace(const std::vector<Pt>& pts, bool closed) {
  cairo_new_path(cr_);
  cairo_move_to(cr_, pts[0].x, pts[0].y);
  for (std::size_t i = 1; i < pts.size(); ++i) cairo_line_to(cr_, pts[i].x, pts[i].y);
  if (closed) cairo_close_path(cr_);
}

void Crayon::stroke(const std::vector<Pt>& pts, Colour colour, double width) {
  if (pts.size() < 2 || colour.a <= 0) return;
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
  // Wider lines shake more, up to a cap reached at width 10. The weight is applied afterwards, so
  // a heavy hand does not add to the shake.
  const double amount = std::min(1.6, 0.4 + width * 0.12) * hand_.wobble;
  width *= hand_.weight;
  trace(wobble(pts, false, amount), false);
  set_colour(cr_, with_alpha(colour, colour.a * 0.9));
  cairo_set_line_width(cr_, width);
  cairo_stroke(cr_);
  // The second, thinner pass leaves the uneven edge of wax on paper.
  trace(wobble(pts, false, amount * 1.4), false);
  set_colour(cr_, with_alpha(darker(colour, 0.9), colour.a * 0.55));
  cairo_set_line_width(cr_, width * 0.55);
  cairo_stroke(cr_);
}

// Repeats the first point instead of closing the path: start and end wobble apart and need not
// meet exactly, as in a hand-drawn loop.
void Crayon::outline(const std::vector<Pt>& pts, Colour colour, double width) {
  if (pts.size() < 2) return;
  std::vector<Pt> loop = pts;
  loop.push_back(pts[0]);
  stroke(loop, colour, width);
}

void Crayon::fill(const std::vector<Pt>& pts, Colour colour) {
  if (pts.size() < 3 || colour.a <= 0) return;
  // A child colours a little beside the line: the fill slips by the hand's stray.
  std::vector<Pt> area = pts;
  if (hand_.stray > 0) {
    const double dx = rng_.uniform(-hand_.stray, hand_.stray);
    const double dy = rng_.uniform(-hand_.stray, hand_.stray);
    for (Pt& p : area) p = {p.x + dx, p.y + dy};
  }
  // The hatching below uses the same shifted area, so both slip together, while shape() draws its
  // outline from the unshifted points.
  trace(wobble(area, true, 0.8 * hand_.wobble), true);
  set_colour(cr_, with_alpha(colour, colour.a * 0.93));
  cairo_fill(cr_);
  hatch(area, colour);
}

void Crayon::hatch(const std::vector<Pt>& pts, Colour colour) {
  double x0 = pts[0].x, x1 = x0, y0 = pts[0].y, y1 = y0;
  for (const Pt& p : pts) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  // Save and restore keep the clip and the line settings from reaching later strokes.
  cairo_save(cr_);
  trace(pts, true);
  cairo_clip(cr_);
  set_colour(cr_, with_alpha(darker(colour, 0.8), colour.a * 0.3));
  cairo_set_line_width(cr_, 2.2 * hand_.weight);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
  scribble(x0, x1, y0, y1, rng_.uniform(0.6, 1.2));
  if (hand_.cross) scribble(x0, x1, y0, y1, -rng_.uniform(0.6, 1.2));
  // All scribble lines form one path painted in a single stroke, so crossings do not become
  // darker.
  cairo_stroke(cr_);
  cairo_restore(cr_);
}

void Crayon::scribble(double x0, double x1, double y0, double y1, double slant) {
  const double span = (y1 - y0) * slant;
  // A line starts at the bottom at x and ends at the top at x + span, so the start range is
  // widened by the span to reach the corners. In a box 100 wide and 50 high from x 0, slant 1
  // starts lines from -50 to 100, slant -1 from 0 to 150.
  const double from = std::min(x0, x0 - span), to = std::max(x1, x1 - span);
  // The hand's hatch factor must be above zero, or x would not advance.
  for (double x = from; x < to; x += rng_.uniform(5.0, 9.0) * hand_.hatch) {
    const double mid = rng_.uniform(-2, 2) * hand_.wobble;
    cairo_move_to(cr_, x, y1 + 2);
    cairo_line_to(cr_, x + span / 2 + mid, (y0 + y1) / 2);
    cairo_line_to(cr_, x + span, y0 - 2);
  }
}

void Crayon::shape(const std::vector<Pt>& pts, Colour fill_colour, Colour line, double width) {
  fill(pts, fill_colour);
  if (line.a > 0 && width > 0) outline(pts, line, width);
}

void Crayon::ellipse(Pt centre, double rx, double ry, Colour fill_colour, Colour line,
                     double width) {
  // Larger ellipses get more points, within limits: radii 12 and 10 give 7, raised to 16; radii
  // 330 and 170 give 166, cut to 90.
  const int count = std::clamp(static_cast<int>((rx + ry) / 3), 16, 90);
  shape(ellipse_points(centre, rx, ry, count), fill_colour, line, width);
}

void Crayon::dot(Pt centre, double radius, Colour colour) {
  cairo_new_path(cr_);
  cairo_arc(cr_, centre.x + rng_.uniform(-0.5, 0.5), centre.y, radius, 0, 2 * std::numbers::pi);
  set_colour(cr_, colour);
  cairo_fill(cr_);
}

// The rim goes down first and 5 wider, so 2.5 of it shows on each side at normal weight.
void Crayon::limb(const std::vector<Pt>& pts, Colour colour, double width, Colour rim) {
  stroke(pts, rim, width + 5);
  stroke(pts, colour, width);
}

// The saved state stays open until unclip() restores it, so the two calls must be paired.
void Crayon::clip(const std::vector<Pt>& pts) {
  cairo_save(cr_);
  trace(pts, true);
  cairo_clip(cr_);
}

// Takes nothing from the generator, so adding a flat area leaves the other strokes unchanged.
void Crayon::flat(const std::vector<Pt>& pts, Colour colour) {
  if (pts.size() < 3) return;
  trace(pts, true);
  set_colour(cr_, colour);
  cairo_fill(cr_);
}

}  // namespace resgen
