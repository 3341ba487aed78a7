/*
 * Paints a package's card from back to front: tinted paper, title and subtitle, a row of motifs, a
 * dark band at the bottom and finally the frame. The motifs share the width equally, and each goes
 * through draw_motif(), so it also reaches the layout check. Vertical positions are fixed, while
 * the horizontal ones follow the canvas width.
 */
#include "tools/resgen/package_card.h"

#include "tools/resgen/motif_parts.h"
#include "tools/resgen/paper.h"
#include "tools/resgen/text.h"

namespace resgen {

namespace {
// The screen centres the count labels 600 below the picture's top, 50 high.
constexpr double kBandTop = 562;
// Crayons lying in the band, tips inwards, on both sides of the band's line.
void band_crayons(Crayon& c, double x, double y, bool tip_right) {
  const Colour colours[] = {rgb(0xe53935), rgb(0x1e88e5), rgb(0xfdd835)};
  for (int i = 0; i < 3; ++i) {
    const double top = y + i * 17.0;
    // x is the left end in both directions: the body is 62 long and the tip 20, making 82 in all.
    const double body0 = tip_right ? x : x + 20, body1 = tip_right ? x + 62 : x + 82;
    const double tip = tip_right ? x + 82 : x;
    c.shape({{body0, top}, {body1, top}, {body1, top + 13}, {body0, top + 13}}, colours[i],
            parts::kInk, 2.5);
    c.shape(
        {{tip_right ? body1 : body0, top}, {tip, top + 6.5}, {tip_right ? body1 : body0, top + 13}},
        lighter(colours[i], 0.35), parts::kInk, 2.5);
  }
}

}  // namespace

void draw_package_card(Canvas& canvas, CardText text, Colour tint,
                       std::initializer_list<Motif> drawings) {
  Crayon& c = canvas.crayon();
  const double w = canvas.width(), h = canvas.height();
  c.flat(rounded_rect_points(canvas.bounds(), 26), lighter(tint, 0.82));
  c.fill(rounded_rect_points(canvas.bounds().inset(10), 20), lighter(tint, 0.88));
  draw_text(canvas.cr(), text.title, {30, 36, w - 60, 130},
            {kHandFont, 96, darker(tint, 0.55), true, Align::Centre, VAlign::Middle, kWhite, 8});
  draw_text(canvas.cr(), text.subtitle, {40, 170, w - 80, 90},
            {kHandFont, 44, rgb(0x37474f), true});
  // With three drawings on a 660 wide card each slot is 200, and the box inside it 188 by 250.
  const double slot = (w - 60) / static_cast<double>(drawings.size());
  double x = 30;
  for (Motif m : drawings) {
    draw_motif(c, m, {x + 6, 280, slot - 12, 250});
    x += slot;
  }
  c.flat({{0, kBandTop}, {w, kBandTop}, {w, h}, {0, h}}, darker(tint, 0.45));
  c.stroke({{12, kBandTop}, {w / 2, kBandTop + 3}, {w - 12, kBandTop}}, lighter(tint, 0.3), 5);
  if (!text.band.empty()) {
    const double mid = (kBandTop + h) / 2;
    band_crayons(c, 22, mid - 22, true);
    // 104 is the crayon's length of 82 plus the left side's margin of 22, so both sets sit equally
    // far from the edges.
    band_crayons(c, w - 104, mid - 22, false);
    draw_text(canvas.cr(), text.band, {116, kBandTop + 6, w - 232, h - kBandTop - 18},
              {kHandFont, 40, kWhite, true, Align::Centre, VAlign::Middle, darker(tint, 0.3), 5});
  }
  c.outline(rounded_rect_points(canvas.bounds().inset(5), 22), darker(tint, 0.6), 6);
}

}  // namespace resgen
