// The shared screen furniture: header and footer bars, buttons, answer clouds and banners.
#include <cmath>
#include <numbers>
#include <string>

#include "tools/resgen/canvas.h"
#include "tools/resgen/families.h"
#include "tools/resgen/motif.h"
#include "tools/resgen/motif_parts.h"
#include "tools/resgen/text.h"

namespace resgen {

namespace {

namespace fs = std::filesystem;
using parts::kInk;

// Pressed buttons look pushed in: the same picture, darker.
constexpr double kPressed = 0.68;

// Draws a bar in three layers: a plain base, crayon texture over it, then two stripes and some
// pale dots. Stripe heights are shares of h, so the 80 and 100 high bars keep the same look.
void bar(const fs::path& file, int w, int h, Colour base, Colour stripe) {
  Canvas canvas(w, h, file.filename().string());
  Crayon& c = canvas.crayon();
  // The flat layer covers the surface nearly to its corners, so gaps in the crayon texture above
  // it show the base colour instead of transparency.
  c.flat(rounded_rect_points(canvas.bounds(), 1), base);
  c.fill(rounded_rect_points(canvas.bounds().inset(3), 4), base);
  c.stroke({{0, h * 0.82}, {w * 0.5, h * 0.78}, {w * 1.0, h * 0.84}}, stripe, 5);
  c.stroke({{0, h * 0.12}, {w * 0.5, h * 0.16}, {w * 1.0, h * 0.1}}, with_alpha(stripe, 0.5), 3);
  for (int i = 0; i < 14; ++i) {
    // The braces evaluate x before y, so the random numbers are drawn in a fixed order; another
    // draw before this point would shift the dots.
    c.dot({c.rng().uniform(10, w - 10), c.rng().uniform(h * 0.25, h * 0.7)}, 2.5,
          with_alpha(kWhite, 0.35));
  }
  write_png(canvas, file, kLoosePalette);
}

using Symbol = void (*)(Crayon&, Box);

// Draws an oval face with a darker rim and a highlight, then lets the symbol function draw on top.
// The symbol gets just the crayon and a box, so it has to scale itself to that box.
void button(const fs::path& file, int w, int h, Colour face, Symbol symbol) {
  Canvas canvas(w, h, file.filename().string());
  Crayon& c = canvas.crayon();
  // Leaves room for the outline, which is 4 wide and lies half outside the oval, and for some
  // crayon wobble.
  const Box b = canvas.bounds().inset(5);
  c.shape(ellipse_points({b.cx(), b.cy()}, b.w / 2, b.h / 2, 48), face, darker(face, 0.55), 4);
  c.stroke({{b.x + b.w * 0.25, b.y + b.h * 0.25}, {b.x + b.w * 0.45, b.y + b.h * 0.12}},
           with_alpha(kWhite, 0.6), 5);
  // The margin is a share of the height, applied to the width as well, so the symbol stays clear
  // of the oval's edge on differently shaped buttons.
  symbol(c, b.inset(b.h * 0.18));
  write_png(canvas, file, kLoosePalette);
}

// Just the face, and the rim derived from it, turns darker. The symbol function is given no
// colour, so its own colours stay the same in both pictures.
void button_pair(const fs::path& normal, const fs::path& pressed, int w, int h, Colour face,
                 Symbol symbol) {
  button(normal, w, h, face, symbol);
  button(pressed, w, h, darker(face, kPressed), symbol);
}

// Seven corners, starting at the upper right of the shaft. The head fills the left half at full
// height, while the shaft is 36% of the height. It mirrors arrow_right, so the two need to change
// together.
void arrow_left(Crayon& c, Box b) {
  c.shape({{b.right(), b.cy() - b.h * 0.18},
           {b.cx(), b.cy() - b.h * 0.18},
           {b.cx(), b.y},
           {b.x, b.cy()},
           {b.cx(), b.bottom()},
           {b.cx(), b.cy() + b.h * 0.18},
           {b.right(), b.cy() + b.h * 0.18}},
          kWhite, kInk, 2.5);
}

void arrow_right(Crayon& c, Box b) {
  c.shape({{b.x, b.cy() - b.h * 0.18},
           {b.cx(), b.cy() - b.h * 0.18},
           {b.cx(), b.y},
           {b.right(), b.cy()},
           {b.cx(), b.bottom()},
           {b.cx(), b.cy() + b.h * 0.18},
           {b.x, b.cy() + b.h * 0.18}},
          kWhite, kInk, 2.5);
}

void home_symbol(Crayon& c, Box b) {
  c.shape({{b.x + b.w * 0.2, b.cy()},
           {b.x + b.w * 0.2, b.bottom()},
           {b.right() - b.w * 0.2, b.bottom()},
           {b.right() - b.w * 0.2, b.cy()}},
          kWhite, kInk, 2.5);
  // The roof is drawn after the walls and reaches 2 below their top edge, which hides the seam.
  c.shape({{b.x, b.cy() + 2}, {b.cx(), b.y}, {b.right(), b.cy() + 2}}, rgb(0xffd23f), kInk, 2.5);
  // The door comes last and has no outline; its size is fixed at 8 by 11 and does not scale with
  // the box.
  c.shape({{b.cx() - 4, b.bottom()},
           {b.cx() - 4, b.bottom() - 11},
           {b.cx() + 4, b.bottom() - 11},
           {b.cx() + 4, b.bottom()}},
          rgb(0x8b5a2b), kNone, 0);
}

void info_symbol(Crayon& c, Box b) {
  c.dot({b.cx(), b.y + b.h * 0.12}, b.h * 0.12, kWhite);
  c.limb({{b.cx(), b.y + b.h * 0.4}, {b.cx(), b.bottom()}}, kWhite, b.w * 0.16, kInk);
}

// Shared by the sound and mute symbols. Sizes follow s, half the box height, so the cone ends at
// 0.1 of the width plus 0.475 of the height, and the rest of a wide box stays free on the right.
void speaker(Crayon& c, Box b) {
  const double x = b.x + b.w * 0.1, mid = b.cy(), s = b.h / 2;
  c.shape({{x, mid - s * 0.35},
           {x + s * 0.4, mid - s * 0.35},
           {x + s * 0.95, mid - s * 0.85},
           {x + s * 0.95, mid + s * 0.85},
           {x + s * 0.4, mid + s * 0.35},
           {x, mid + s * 0.35}},
          kWhite, kInk, 2.5);
}

void sound_on(Crayon& c, Box b) {
  speaker(c, b);
  // Starts the sound waves at 0.55 of the height, a little past the cone's end at 0.475, so that
  // they do not touch it.
  const double x = b.x + b.w * 0.1 + b.h * 0.55;
  for (int i = 1; i <= 2; ++i) {
    // The second wave has twice the reach of the first: 0.18 and then 0.36 of the height above and
    // below the middle.
    const double r = b.h * 0.18 * i;
    c.stroke({{x + r * 0.6, b.cy() - r}, {x + r, b.cy()}, {x + r * 0.6, b.cy() + r}}, kWhite, 4);
  }
}

void sound_muted(Crayon& c, Box b) {
  speaker(c, b);
  // The cross fills a square of half the box height, centred vertically and set 0.05 of the height
  // in from the right edge.
  const double x0 = b.right() - b.h * 0.55, y0 = b.cy() - b.h * 0.25;
  const double d = b.h * 0.5;
  c.line({x0, y0}, {x0 + d, y0 + d}, rgb(0xe53935), 6);
  c.line({x0 + d, y0}, {x0, y0 + d}, rgb(0xe53935), 6);
}

// The extra colour parameter means this does not match Symbol; callers wrap it in a lambda that
// fixes the heart's colour.
void like_symbol(Crayon& c, Box b, Colour heart) {
  c.shape(heart_points({b.cx(), b.cy() + 2}, b.h * 1.05), heart, rgb(0x8e1b2a), 3);
}

void close_symbol(Crayon& c, Box b) {
  c.line({b.x, b.y}, {b.right(), b.bottom()}, kWhite, 10);
  c.line({b.right(), b.y}, {b.x, b.bottom()}, kWhite, 10);
}

// An arrow running round three quarters of a circle: "once more from the start".
void replay_symbol(Crayon& c, Box b) {
  const Pt centre{b.cx(), b.cy()};
  // The radius stays below half the height to leave room for the arrow head, which reaches outside
  // the circle.
  const double r = b.h * 0.4;
  constexpr int kSteps = 24;
  std::vector<Pt> arc;
  // Declared outside the loop because the head needs the last angle afterwards.
  double a = 0;
  for (int i = 0; i <= kSteps; ++i) {
    // Runs from 135 to 387 degrees, a sweep of 252. With y growing downward, rising angles turn
    // clockwise on the screen, from the lower left over the top to just below the right side.
    a = std::numbers::pi * (0.75 + 1.4 * i / kSteps);
    arc.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
  }
  // The wider ink stroke goes first, so the white one leaves a rim of (9 - 5) / 2 = 2 on both
  // sides.
  c.stroke(arc, kInk, 9);
  c.stroke(arc, kWhite, 5);
  // The head points on along the circle, clockwise.
  const Pt end = arc.back(), along{-std::sin(a), std::cos(a)}, out{std::cos(a), std::sin(a)};
  // The tip lies s ahead of the arc's end along the tangent. The two base corners sit 0.6 s to
  // either side and 0.2 s behind, so the head overlaps the stroke and no gap shows.
  const double s = r * 0.95;
  c.shape(
      {{end.x + along.x * s, end.y + along.y * s},
       {end.x + out.x * s * 0.6 - along.x * s * 0.2, end.y + out.y * s * 0.6 - along.y * s * 0.2},
       {end.x - out.x * s * 0.6 - along.x * s * 0.2, end.y - out.y * s * 0.6 - along.y * s * 0.2}},
      kWhite, kInk, 2);
}

// An open book, the words on its pages shown as lines.
void book(Crayon& c, Box b) {
  // The spine stands at 0.42 of the width and the pages are 0.38 wide, so the book covers 0.04 to
  // 0.80 and leaves the right-hand part for voice waves.
  const double top = b.y + b.h * 0.12, bottom = b.bottom() - b.h * 0.05, mid = b.x + b.w * 0.42;
  const double w = b.w * 0.38;
  // The inner corners lie 4 lower than the outer ones, so both pages slope down towards the spine.
  c.shape({{mid, top + 4}, {mid - w, top}, {mid - w, bottom - 4}, {mid, bottom}}, kWhite, kInk,
          2.5);
  c.shape({{mid, top + 4}, {mid + w, top}, {mid + w, bottom - 4}, {mid, bottom}}, kWhite, kInk,
          2.5);
  for (int i = 1; i <= 3; ++i) {
    // Dividing by 4.5 puts the third line at two thirds of the page height, which leaves a blank
    // margin below it.
    const double y = top + (bottom - top) * i / 4.5;
    c.line({mid - w * 0.8, y}, {mid - w * 0.2, y + 1}, rgb(0x607d8b), 2);
    c.line({mid + w * 0.2, y + 1}, {mid + w * 0.8, y}, rgb(0x607d8b), 2);
  }
}

void read_aloud_on(Crayon& c, Box b) {
  book(c, b);
  // Just past the book, whose right page ends at 0.80 of the width.
  const double x = b.x + b.w * 0.84;
  for (int i = 1; i <= 2; ++i) {
    const double r = b.h * 0.16 * i;
    c.stroke({{x + r * 0.3, b.cy() - r}, {x + r * 0.7, b.cy()}, {x + r * 0.3, b.cy() + r}}, kWhite,
             4);
  }
}

void read_aloud_off(Crayon& c, Box b) {
  book(c, b);
  const double x0 = b.right() - b.h * 0.5, y0 = b.cy() - b.h * 0.22, d = b.h * 0.44;
  // The cross comes after the book because it may reach over the right page and has to stay on
  // top.
  c.line({x0, y0}, {x0 + d, y0 + d}, rgb(0xe53935), 6);
  c.line({x0 + d, y0}, {x0, y0 + d}, rgb(0xe53935), 6);
}

// The read-aloud setting's label, for a parent who reads no English: page after page, each
// with its voice coming out of it, "every page is read by itself".
void read_every_page_label(const fs::path& file) {
  Canvas canvas(230, 80, file.filename().string());
  Crayon& c = canvas.crayon();
  const Colour voice = rgb(0x00897b);
  constexpr int kPages = 3;
  constexpr double kStep = 78, kPage = 50;
  // The pages start at x = 4, 82 and 160. The last one ends at 210, and its waves still fit within
  // the canvas width of 230.
  for (int i = 0; i < kPages; ++i) {
    const Box page{4 + i * kStep, 14, kPage, 52};
    book(c, page);
    for (int k = 1; k <= 2; ++k) {
      const double x = page.right() - 2, r = page.h * 0.16 * k;
      c.stroke(
          {{x + r * 0.3, page.cy() - r}, {x + r * 0.7, page.cy()}, {x + r * 0.3, page.cy() + r}},
          voice, 3);
    }
    // Leaves before the arrow, since the last page has no next one to point to.
    if (i + 1 == kPages) break;
    // A small arrow on to the next page.
    const double ax = page.right() + 12, ay = page.bottom() + 6;
    // The arrow fills the gap exactly: the first page ends at 54, so ax is 66 and the tip at ax +
    // 16 touches the second page's x of 82.
    c.line({ax, ay}, {ax + 12, ay}, kInk, 3);
    c.shape({{ax + 16, ay}, {ax + 10, ay - 5}, {ax + 10, ay + 5}}, kInk, kInk, 1);
  }
  write_png(canvas, file, kLoosePalette);
}

// The cloud is drawn first and the word over it. The word's edge is a darker shade of the cloud's
// own colour, so one colour argument sets the whole look.
void answer_cloud(const fs::path& file, Colour colour, const char* word) {
  Canvas canvas(500, 200, file.filename().string());
  Crayon& c = canvas.crayon();
  // The screens show only the top 80 rows above their footer: the word lies there.
  parts::cloud_at(c, {250, 118}, 205, colour);
  draw_text(canvas.cr(), word, {80, 2, 340, 80},
            {kHandFont, 92, kWhite, true, Align::Centre, VAlign::Middle, darker(colour, 0.45), 10});
  write_png(canvas, file, kLoosePalette);
}

// A green rounded button with a highlight and no text drawn on it.
void continue_button(const fs::path& file) {
  Canvas canvas(310, 85, file.filename().string());
  Crayon& c = canvas.crayon();
  const Colour face = rgb(0x2e9e4f);
  c.shape(rounded_rect_points(canvas.bounds().inset(5), 30), face, darker(face, 0.55), 5);
  c.stroke({{40, 22}, {150, 16}, {270, 22}}, with_alpha(kWhite, 0.45), 6);
  write_png(canvas, file, kLoosePalette);
}

void truth_banner(const fs::path& file) {
  Canvas canvas(464, 76, file.filename().string());
  Crayon& c = canvas.crayon();
  const Colour ribbon = rgb(0xffd23f);
  // The corners at x = 444 and 20 lie 16 in from the ends and cut the notches of the ribbon. The
  // text box runs from 30 to 434 and so stays between them.
  c.shape({{4, 8}, {460, 4}, {444, 38}, {460, 72}, {4, 70}, {20, 38}}, ribbon, rgb(0xc77800), 4);
  draw_text(canvas.cr(), "The truth is ...", {30, 6, 404, 64},
            {kHandFont, 52, rgb(0x7a2e0e), true, Align::Centre, VAlign::Middle, kWhite, 5});
  write_png(canvas, file, kLoosePalette);
}

// A plain white tile, drawn flat and with no outline.
void tap_area(const fs::path& file) {
  Canvas canvas(16, 16, file.filename().string());
  canvas.crayon().flat(rounded_rect_points(canvas.bounds(), 1), kWhite);
  write_png(canvas, file, kLoosePalette);
}

}  // namespace

// Writes the whole set, with paths, sizes and colours gathered here. Each call has its own canvas,
// so the order of the calls is free.
void make_chrome(const fs::path& res) {
  const fs::path img = res / "images";
  bar(img / "fott_back.png", 778, 80, rgb(0x1f7a8c), rgb(0x9be3e0));
  bar(img / "fott_back2.png", 783, 100, rgb(0x3d3b8e), rgb(0xb7b5ff));
  const Colour orange = rgb(0xff8c1a);
  button_pair(img / "babk_ic6.png", img / "babk_ic_over.png", 80, 70, orange, arrow_left);
  button_pair(img / "forward_ic6.png", img / "forward_ic_over.png", 80, 70, orange, arrow_right);
  button_pair(img / "home_ic7.png", img / "home_ic_over.png", 85, 75, rgb(0x43a047), home_symbol);
  button_pair(img / "info.png", img / "info_o.png", 75, 65, rgb(0x1e88e5), info_symbol);
  // The two sound states share one size, so either picture fits the other's place; the read-aloud
  // pair below follows the same rule.
  button(img / "sound22.png", 90, 80, rgb(0xffb300), sound_on);
  button(img / "mute22.png", 90, 80, rgb(0x9e9e9e), sound_muted);
  // The lambda captures nothing, which is what allows it to convert to the plain function pointer
  // Symbol.
  button(img / "like42.png", 80, 70, rgb(0xfce4ec),
         [](Crayon& c, Box b) { like_symbol(c, b, rgb(0xf48fb1)); });
  // The liked look glows: a brighter face and a full red heart.
  button(img / "like4_over.png", 80, 70, rgb(0xfff176),
         [](Crayon& c, Box b) { like_symbol(c, b, rgb(0xe8112d)); });
  button(res / "close2.png", 100, 100, rgb(0xe53935), close_symbol);
  // Read-aloud: the reading pages' replay button and the information page's setting.
  button(img / "read_again.png", 70, 62, rgb(0x8e24aa), replay_symbol);
  button(img / "read_aloud_on.png", 90, 80, rgb(0x00897b), read_aloud_on);
  button(img / "read_aloud_off.png", 90, 80, rgb(0x9e9e9e), read_aloud_off);
  read_every_page_label(img / "read_every_page.png");
  tap_area(res / "back_but.png");
  answer_cloud(res / "cloud_red2.png", rgb(0xe53935), "No!");
  answer_cloud(res / "cloud_blue3.png", rgb(0x1e88e5), "Yes!");
  continue_button(res / "conti_but.png");
  truth_banner(img / "truthis.png");
}

}  // namespace resgen
