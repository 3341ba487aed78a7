#include "tools/resgen/text.h"

#include <pango/pangocairo.h>

#include <memory>

#include "tools/resgen/crayon.h"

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
