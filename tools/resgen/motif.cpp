/*
 * Turns a Motif value into a picture inside a caller's box and lets a drawing be captured as one
 * unit for the layout check. draw_motif() uses the enumerator as an index into a table of drawing
 * functions, fits the design square to the box and runs the function through draw_checked(). That
 * function collects the result in a cairo group, shows the group to the picture's layout if one is
 * recording, and then paints it.
 */
#include "tools/resgen/motif.h"

#include <algorithm>
#include <array>

#include "tools/resgen/layout_check.h"
#include "tools/resgen/motif_parts.h"

namespace resgen {

namespace {

using Drawing = void (*)(Crayon&);

// In the order of the Motif enumeration.
constexpr std::array kDrawings = {
    parts::zebra,       parts::lion,       parts::snake,    parts::turtle,      parts::rabbit,
    parts::kangaroo,    parts::rhinoceros, parts::camel,    parts::elephant,    parts::giraffe,
    parts::hedgehog,    parts::cat,        parts::dog,      parts::fish,        parts::dinosaur,
    parts::butterfly,   parts::octopus,    parts::bird,     parts::sun,         parts::moon,
    parts::star,        parts::cloud,      parts::rain,     parts::rainbow,     parts::flower,
    parts::tree,        parts::house,      parts::rocket,   parts::boat,        parts::heart,
    parts::crown,       parts::balloon,    parts::tv,       parts::music_notes, parts::cake,
    parts::barcode,     parts::paintbrush, parts::lollipop, parts::carrot,      parts::ice_cream,
    parts::apple,       parts::ball,       parts::fly,      parts::sound_waves, parts::bone,
    parts::leaf,        parts::drop,       parts::clock,    parts::magnifier,   parts::rock,
    parts::globe,       parts::eye,        parts::shield,   parts::nose,        parts::arrow,
    parts::ruler,       parts::flag,       parts::pride,    parts::horn,        parts::jelly_bean,
    parts::hand,        parts::sea,        parts::waves,    parts::sky,         parts::night_sky,
    parts::moon_phases,
};
// Compares the count only, so the table must follow the enumeration's order by hand, and
// MoonPhases must stay the last enumerator for the count to mean anything.
static_assert(kDrawings.size() == static_cast<std::size_t>(Motif::MoonPhases) + 1);

}  // namespace

void draw_checked(Crayon& crayon, const std::function<void()>& drawing) {
  cairo_t* cr = crayon.cr();
  // Drawn as a group, so the picture's layout learns where the drawing's ink lies.
  cairo_push_group(cr);
  drawing();
  cairo_pattern_t* group = cairo_pop_group(cr);
  if (PictureLayout* layout = PictureLayout::of(cr); layout && layout->recording())
    layout->add_drawing(cr, group);
  cairo_set_source(cr, group);
  cairo_paint(cr);
  // cairo_pop_group() hands its reference to the caller, so it is released here, after the layout
  // and the paint have used it.
  cairo_pattern_destroy(group);
}

void draw_motif(Crayon& crayon, Motif motif, Box box, bool mirrored) {
  draw_checked(crayon, [&] {
    cairo_t* cr = crayon.cr();
    cairo_save(cr);
    cairo_translate(cr, box.cx(), box.cy());
    // The smaller side decides: a 300 by 250 box gives 1.25, so the square covers 250 by 250 with
    // 25 spare at each side.
    const double scale = std::min(box.w, box.h) / 200.0;
    cairo_scale(cr, mirrored ? -scale : scale, scale);
    kDrawings[static_cast<std::size_t>(motif)](crayon);
    cairo_restore(cr);
  });
}

}  // namespace resgen
