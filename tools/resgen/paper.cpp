/*
 * Paints the ground of a picture: a gradient straight through Cairo, then a framed sheet and faint
 * doodles through the canvas's crayon. Later paint covers earlier paint, so the ground has to go
 * down before the words and drawings.
 */
#include "tools/resgen/paper.h"

#include "tools/resgen/motif.h"

namespace resgen {

void wash(Canvas& canvas, Colour top, Colour bottom) {
  cairo_t* cr = canvas.cr();
  cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, canvas.height());
  cairo_pattern_add_color_stop_rgba(gradient, 0, top.r, top.g, top.b, top.a);
  cairo_pattern_add_color_stop_rgba(gradient, 1, bottom.r, bottom.g, bottom.b, bottom.a);
  cairo_rectangle(cr, 0, 0, canvas.width(), canvas.height());
  cairo_set_source(cr, gradient);
  cairo_fill(cr);
  // The context holds its own reference to the source, so this gives up only the one from
  // creation.
  cairo_pattern_destroy(gradient);
}

void drawing_paper(Canvas& canvas, Box sheet, Colour paper, Colour frame) {
  Crayon& c = canvas.crayon();
  c.flat(rounded_rect_points(sheet, 22), paper);
  c.outline(rounded_rect_points(sheet.inset(6), 18), frame, 6);
}

namespace {

// Boxes that merely share an edge do not overlap: one ending at x 100 is clear of one starting
// there.
bool overlaps(Box a, const std::vector<Box>& boxes) {
  for (const Box& b : boxes)
    if (a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom()) return true;
  return false;
}

}  // namespace

void scatter_doodles(Canvas& canvas, Box area, int count, double alpha,
                     const std::vector<Box>& keep_clear) {
  // A doodle that finds no free place after this many tries is left out.
  constexpr int kTries = 40;
  Crayon& c = canvas.crayon();
  canvas.layout().pause();
  // The doodles fade once, as a group, so where two overlap the lower one does not show through.
  cairo_push_group(canvas.cr());
  for (int i = 0; i < count; ++i) {
    for (int attempt = 0; attempt < kTries; ++attempt) {
      const double s = c.rng().uniform(30, 60);
      // Keeping the centre s from the edges leaves a margin of s / 2: at s 40 the box starts at
      // least 20 inside. This needs an area at least 2 * s each way, so 120 covers every size.
      const Pt p{c.rng().uniform(area.x + s, area.right() - s),
                 c.rng().uniform(area.y + s, area.bottom() - s)};
      const Box place{p.x - s / 2, p.y - s / 2, s, s};
      // A rejected try has already used three random numbers, so changing keep_clear also shifts
      // what this generator gives afterwards.
      if (overlaps(place, keep_clear)) continue;
      const Motif m = (i % 3 == 0) ? Motif::Star : (i % 3 == 1) ? Motif::Heart : Motif::Flower;
      draw_motif(c, m, place);
      break;
    }
  }
  cairo_pop_group_to_source(canvas.cr());
  cairo_paint_with_alpha(canvas.cr(), alpha);
  canvas.layout().resume();
}

}  // namespace resgen
