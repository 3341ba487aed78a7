#include "tools/resgen/text.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "tools/resgen/crayon.h"
#include "tools/resgen/layout_check.h"

namespace resgen {

namespace {

struct LayoutDeleter {
  void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

// Fixed font options, so the letters do not depend on the machine's fontconfig hinting setup.
void fix_font_options(PangoContext* context) {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
}

LayoutPtr make_layout(cairo_t* cr, std::string_view text, double width, const TextStyle& style,
                      double size) {
  LayoutPtr layout(pango_cairo_create_layout(cr));
  fix_font_options(pango_layout_get_context(layout.get()));
  pango_layout_context_changed(layout.get());
  PangoFontDescription* font = pango_font_description_new();
  const std::string family(style.family);
  pango_font_description_set_family(font, family.c_str());
  pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
  pango_font_description_set_weight(font, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_layout_set_font_description(layout.get(), font);
  pango_font_description_free(font);
  pango_layout_set_width(layout.get(), static_cast<int>(width * PANGO_SCALE));
  pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD);
  pango_layout_set_alignment(layout.get(),
                             style.align == Align::Centre ? PANGO_ALIGN_CENTER : PANGO_ALIGN_LEFT);
  pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
  return layout;
}

// Tells the picture's layout where the letters' ink lies, in the picture's pixels.
void note_words(cairo_t* cr, PangoLayout* layout, std::string_view text, Pt at, double halo) {
  PictureLayout* picture = PictureLayout::of(cr);
  if (!picture) return;
  PangoRectangle ink;
  pango_layout_get_pixel_extents(layout, &ink, nullptr);
  if (ink.width <= 0 || ink.height <= 0) return;
  double x0 = at.x + ink.x - halo / 2, y0 = at.y + ink.y - halo / 2;
  double x1 = at.x + ink.x + ink.width + halo / 2, y1 = at.y + ink.y + ink.height + halo / 2;
  cairo_user_to_device(cr, &x0, &y0);
  cairo_user_to_device(cr, &x1, &y1);
  picture->add_text(text,
                    {std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)});
}

}  // namespace

double draw_text(cairo_t* cr, std::string_view text, Box box, const TextStyle& style) {
  double size = style.size;
  LayoutPtr layout = make_layout(cr, text, box.w, style, size);
  int w = 0, h = 0;
  pango_layout_get_pixel_size(layout.get(), &w, &h);
  // Shrink until every line fits and no single word is wider than the box.
  while ((h > box.h || w > box.w) && size > 8) {
    size *= 0.94;
    layout = make_layout(cr, text, box.w, style, size);
    pango_layout_get_pixel_size(layout.get(), &w, &h);
  }
  const double top = style.valign == VAlign::Middle ? box.y + (box.h - h) / 2 : box.y;
  note_words(cr, layout.get(), text, {box.x, top}, style.halo.a > 0 ? style.halo_width : 0);
  cairo_save(cr);
  cairo_move_to(cr, box.x, top);
  if (style.halo.a > 0 && style.halo_width > 0) {
    pango_cairo_layout_path(cr, layout.get());
    set_colour(cr, style.halo);
    cairo_set_line_width(cr, style.halo_width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    cairo_move_to(cr, box.x, top);
  }
  set_colour(cr, style.colour);
  pango_cairo_show_layout(cr, layout.get());
  cairo_restore(cr);
  return h;
}

}  // namespace resgen
