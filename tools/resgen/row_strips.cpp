// The nine row backgrounds of the chapter index and the open-questions list: colourful but dark
// enough for white captions on top. The cycle has no picture 8.
#include <string>

#include "tools/resgen/canvas.h"
#include "tools/resgen/families.h"
#include "tools/resgen/motif_parts.h"

namespace resgen {

namespace {

// The number becomes the file's name; the colours are the two ends of the gradient.
struct Strip {
  int number;
  Colour left;
  Colour right;
};

constexpr Strip kStrips[] = {
    {1, rgb(0x1a4f8b), rgb(0x2b6cb0)},  {2, rgb(0x5b2a86), rgb(0x7b3fa8)},
    {3, rgb(0x0f6e6e), rgb(0x178a7e)},  {4, rgb(0x2e6b2e), rgb(0x3f8a3a)},
    {5, rgb(0x9b1c31), rgb(0xb83246)},  {6, rgb(0x8a4b0f), rgb(0xa8611c)},
    {7, rgb(0x303f9f), rgb(0x4353b8)},  {9, rgb(0x8e1f6b), rgb(0xa8327f)},
    {10, rgb(0x1c5d7a), rgb(0x2a7d8c)},
};

// The canvas is named by the bare file name, so the output folder's location plays no part in it.
// The sizes written out below must match the canvas's 768 by 200.
void strip(const std::filesystem::path& file, const Strip& s) {
  Canvas canvas(768, 200, file.filename().string());
  Crayon& c = canvas.crayon();
  cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 768, 0);
  cairo_pattern_add_color_stop_rgb(gradient, 0, s.left.r, s.left.g, s.left.b);
  cairo_pattern_add_color_stop_rgb(gradient, 1, s.right.r, s.right.g, s.right.b);
  cairo_rectangle(canvas.cr(), 0, 0, 768, 200);
  cairo_set_source(canvas.cr(), gradient);
  cairo_fill(canvas.cr());
  cairo_pattern_destroy(gradient);
  // A light line along the top and a dark one along the foot set each row off from its neighbours.
  c.stroke({{0, 12}, {384, 6}, {768, 14}}, with_alpha(kWhite, 0.35), 6);
  c.stroke({{0, 188}, {384, 194}, {768, 186}}, with_alpha(kBlack, 0.35), 8);
  for (int i = 0; i < 12; ++i) {
    // The braces fix the order of the draws, x before y, which keeps the pattern repeatable. Stars
    // and dots take turns, six of each.
    const Pt p{c.rng().uniform(10, 758), c.rng().uniform(25, 175)};
    if (i % 2 == 0) {
      parts::star_at(c, p, c.rng().uniform(6, 12), with_alpha(kWhite, 0.22));
    } else {
      c.dot(p, c.rng().uniform(3, 6), with_alpha(kWhite, 0.2));
    }
  }
  write_jpeg(canvas, file);
}

}  // namespace

void make_row_strips(const std::filesystem::path& res) {
  for (const Strip& s : kStrips) {
    // The name comes from the number, not the place in the table: the eighth entry is written as
    // 9.jpg.
    strip(res / "index_option2" / (std::to_string(s.number) + ".jpg"), s);
  }
}

}  // namespace resgen
