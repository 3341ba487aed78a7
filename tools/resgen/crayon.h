#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "tools/resgen/colour.h"
#include "tools/resgen/geometry.h"
#include "tools/resgen/rng.h"

namespace resgen {

// Draws like a child with wax crayons: every line wobbles a little and is laid down in two
// passes, and fills are scribbled over with hatching. The wobble comes from a seeded generator,
// so the same calls always give the same picture.
class Crayon {
 public:
  Crayon(cairo_t* cr, std::uint64_t seed) : cr_(cr), rng_(seed) {}

  cairo_t* cr() const { return cr_; }
  Rng& rng() { return rng_; }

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

  cairo_t* cr_;
  Rng rng_;
};

void set_colour(cairo_t* cr, Colour c);

}  // namespace resgen
