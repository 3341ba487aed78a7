/*
 * Fits a passage of text into a box and paints it on a cairo surface with Pango. Each candidate
 * size gets a freshly built layout, and the first that fits, or the last one tried, serves both
 * the reports and the painting, so recorded boxes match the drawn letters. The reports go to the
 * PictureLayout tied to the cairo context and are skipped when there is none. They must run under
 * the same transform as the painting, since they convert user coordinates to device pixels.
 */
#include "tools/resgen/text.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "tools/resgen/crayon.h"
#include "tools/resgen/layout_check.h"

namespace resgen {

namespace {

// A Pango layout is a reference-counted GObject, so it is released by dropping its reference;
// assigning a new layout to the pointer frees the previous one.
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
  // Pango keeps its own copy of the options, so they can be destroyed right after.
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
}

LayoutPtr make_layout(cairo_t* cr, std::string_view text, double width, const TextStyle& style,
                      double size) {
  LayoutPtr layout(pango_cairo_create_layout(cr));
  fix_font_options(pango_layout_get_context(layout.get()));
  // The context was altered behind the layout's back, so the layout must be told to discard what
  // it derived from the earlier options.
  pango_layout_context_changed(layout.get());
  PangoFontDescription* font = pango_font_description_new();
  // A string_view need not end in a null byte, which Pango's family setter requires.
  const std::string family(style.family);
  pango_font_description_set_family(font, family.c_str());
  // An absolute size is in device units rather than points, so no resolution setting scales it;
  // size 40 is passed as 40 * 1024 = 40960.
  pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
  pango_font_description_set_weight(font, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_layout_set_font_description(layout.get(), font);
  pango_font_description_free(font);
  pango_layout_set_width(layout.get(), static_cast<int>(width * PANGO_SCALE));
  // Word wrapping leaves an overlong word whole, so the layout grows wider than asked; draw_text
  // relies on that to notice the word and shrink.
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
  // The halo stroke is centred on the letter outline, so only half its width lies outside: a halo
  // of 6 widens the ink by 3 on each side.
  double x0 = at.x + ink.x - halo / 2, y0 = at.y + ink.y - halo / 2;
  double x1 = at.x + ink.x + ink.width + halo / 2, y1 = at.y + ink.y + ink.height + halo / 2;
  cairo_user_to_device(cr, &x0, &y0);
  cairo_user_to_device(cr, &x1, &y1);
  picture->add_text(text,
                    {std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)});
}

// Tests single bytes, which works on UTF-8 because no byte of a multi-byte character equals an
// ASCII space, newline or tab.
bool is_space(char c) {
  return c == ' ' || c == '\n' || c == '\t';
}

// A rectangle of the layout, placed at the given point, in the picture's whole pixels.
pondrix::narration::WordBox pixel_box(cairo_t* cr, Pt at, double x0, double y0, double x1,
                                      double y1) {
  double ax = at.x + x0 / PANGO_SCALE, ay = at.y + y0 / PANGO_SCALE;
  double bx = at.x + x1 / PANGO_SCALE, by = at.y + y1 / PANGO_SCALE;
  cairo_user_to_device(cr, &ax, &ay);
  cairo_user_to_device(cr, &bx, &by);
  // Rounds outwards so the box covers every pixel touched: edges 10.3 and 20.2 give left 10, right
  // 21 and width 11.
  const int left = static_cast<int>(std::floor(std::min(ax, bx)));
  const int top = static_cast<int>(std::floor(std::min(ay, by)));
  const int right = static_cast<int>(std::ceil(std::max(ax, bx)));
  const int bottom = static_cast<int>(std::ceil(std::max(ay, by)));
  return {left, top, std::max(1, right - left), std::max(1, bottom - top)};
}

// Gives the picture's narration the words as the layout placed them: each word's box spans its
// letters across the height of its line; a word that the layout broke after a hyphen is drawn
// in two pieces, the first joined to the next.
void note_spoken(cairo_t* cr, PangoLayout* layout, Pt at) {
  PictureLayout* picture = PictureLayout::of(cr);
  if (!picture) return;
  // Line offsets are byte positions in the layout's own text, so words are cut from that text.
  const std::string_view text = pango_layout_get_text(layout);
  SpokenText spoken;
  for (GSList* l = pango_layout_get_lines_readonly(layout); l != nullptr; l = l->next) {
    const auto* line = static_cast<const PangoLayoutLine*>(l->data);
    const std::size_t end = static_cast<std::size_t>(line->start_index + line->length);
    std::size_t i = static_cast<std::size_t>(line->start_index);
    PangoRectangle line_start{}, line_end{};
    std::size_t first = std::string_view::npos, last = 0;
    while (i < end) {
      while (i < end && is_space(text[i])) ++i;
      const std::size_t b = i;
      while (i < end && !is_space(text[i])) ++i;
      // Only trailing spaces were left on this line.
      if (i == b) break;
      PangoRectangle head, tail;
      pango_layout_index_to_pos(layout, static_cast<int>(b), &head);
      // Steps back to the first byte of the last character, which may be several bytes long,
      // because Pango looks up positions by character start.
      const char* last_char = g_utf8_prev_char(text.data() + i);
      pango_layout_index_to_pos(layout, static_cast<int>(last_char - text.data()), &tail);
      const double x0 = std::min(head.x, tail.x);
      const double x1 = std::max(head.x + head.width, tail.x + tail.width);
      // With "well-known" wrapped after the hyphen, "well-" ends at byte 5, the line's end, and
      // byte 5 is "k", so it joins; a space or newline there would mean a finished word.
      const bool joins = i == end && i < text.size() && !is_space(text[i]);
      spoken.words.push_back({std::string(text.substr(b, i - b)),
                              pixel_box(cr, at, x0, head.y, x1, head.y + head.height), joins});
      if (first == std::string_view::npos) {
        first = b;
        line_start = head;
      }
      last = i;
      line_end = tail;
    }
    // A blank line has no words and gets no entry.
    if (first == std::string_view::npos) continue;
    spoken.lines.push_back(
        {pixel_box(cr, at, std::min(line_start.x, line_end.x), line_start.y,
                   std::max(line_start.x + line_start.width, line_end.x + line_end.width),
                   line_start.y + line_start.height),
         std::string(text.substr(first, last - first))});
  }
  if (!spoken.words.empty()) picture->add_spoken(std::move(spoken));
}

}  // namespace

double draw_text(cairo_t* cr, std::string_view text, Box box, const TextStyle& style) {
  double size = style.size;
  LayoutPtr layout = make_layout(cr, text, box.w, style, size);
  int w = 0, h = 0;
  pango_layout_get_pixel_size(layout.get(), &w, &h);
  // Shrink until every line fits and no single word is wider than the box.
  while ((h > box.h || w > box.w) && size > 8) {
    // Size 40 goes to 37.6, then about 35.3. Shrinking stops once the size is 8 or less, so very
    // long text can still overflow the box.
    size *= 0.94;
    layout = make_layout(cr, text, box.w, style, size);
    pango_layout_get_pixel_size(layout.get(), &w, &h);
  }
  // Text 60 high in a box 100 high starts 20 below the box's top.
  const double top = style.valign == VAlign::Middle ? box.y + (box.h - h) / 2 : box.y;
  note_words(cr, layout.get(), text, {box.x, top}, style.halo.a > 0 ? style.halo_width : 0);
  if (style.spoken) note_spoken(cr, layout.get(), {box.x, top});
  cairo_save(cr);
  cairo_move_to(cr, box.x, top);
  // The halo goes down first so the letter fill covers its inner half.
  if (style.halo.a > 0 && style.halo_width > 0) {
    pango_cairo_layout_path(cr, layout.get());
    set_colour(cr, style.halo);
    cairo_set_line_width(cr, style.halo_width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    // Stroking clears the path and with it the current point, from which Pango draws the layout.
    cairo_move_to(cr, box.x, top);
  }
  set_colour(cr, style.colour);
  pango_cairo_show_layout(cr, layout.get());
  cairo_restore(cr);
  return h;
}

}  // namespace resgen
