#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "tools/resgen/colour.h"
#include "tools/resgen/geometry.h"
#include "tools/resgen/rng.h"

namespace resgen {

// How one child holds the crayon: how shaky the lines are, how heavy, how tightly the fills are
// scribbled and how far the colour strays from the outline.
struct Hand {
  double wobble = 1;   // times the usual shake
  double weight = 1;   // times the usual line width
  double hatch = 1;    // times the usual gap between scribble lines
  double stray = 0;    // how far fills slip off their outline, in drawing units
  bool cross = false;  // scribbles over the fills in both directions
};

// Draws like a child with wax crayons: every line wobbles a little and is laid down in two
// passes, and fills are scribbled over with hatching. The wobble comes from a seeded generator,
// so the same calls always give the same picture.
class Crayon {
 public:
  Crayon(cairo_t* cr, std::uint64_t seed) : cr_(cr), rng_(seed) {}

  cairo_t* cr() const { return cr_; }
  Rng& rng() { return rng_; }
  const Hand& hand() const { return hand_; }
  void set_hand(const Hand& hand) { hand_ = hand; }

  void stroke(const std::vector<Pt>& pts, Colour colour, double width);
  void outline(const std::vector<Pt>& pts, Colour colour, double width);
  void fill(const std::vector<Pt>& pts, Colour colour);
  void shape(const std::vector<Pt>& pts, Colour fill_colour, Colour line, double width);
  void ellipse(Pt centre, double rx, double ry, Colour fill_colour, Colour line, double width);
  void dot(Pt centre, double radius, Colour colour);
  void line(Pt a, Pt b, Colour colour, double width) { stroke({a, b}, colour, width); }

  // A plain (not wobbly) solid area, for paper and sky behind the drawing.
  void flat(const std::vector<Pt>& pts, Colour colour);

  // A thick coloured line with a dark rim: legs, necks, trunks and tails.
  void limb(const std::vector<Pt>& pts, Colour colour, double width, Colour rim = kBlack);

  // Confines the following strokes to the shape until unclip(), as for stripes on a body.
  void clip(const std::vector<Pt>& pts);
  void unclip() { cairo_restore(cr_); }

 private:
  std::vector<Pt> wobble(const std::vector<Pt>& pts, bool closed, double amount);
  void trace(const std::vector<Pt>& pts, bool closed);
  void hatch(const std::vector<Pt>& pts, Colour colour);

  void scribble(double x0, double x1, double y0, double y1, double slant);

  cairo_t* cr_;
  Rng rng_;
  Hand hand_;
};

void set_colour(cairo_t* cr, Colour c);

}  // namespace resgen
