// Full-screen backdrops: the pond of the list screens, the loading look, the contest entry page
// and the information page.
#include "tools/resgen/canvas.h"
#include "tools/resgen/families.h"
#include "tools/resgen/motif.h"
#include "tools/resgen/motif_parts.h"
#include "tools/resgen/paper.h"
#include "tools/resgen/text.h"

namespace resgen {

namespace {

namespace fs = std::filesystem;
using parts::kInk;

// Paints from back to front: sky, sun and clouds, hills, meadow, pond, then what stands in or
// beside it. Later shapes cover earlier ones, so moving a call changes what is visible.
void pond_scene(const fs::path& file) {
  Canvas canvas(768, 1024, file.filename().string());
  Crayon& c = canvas.crayon();
  wash(canvas, rgb(0xbfe3f5), rgb(0xe6f4ea));
  parts::sun_at(c, {640, 150}, 70);
  parts::cloud_at(c, {170, 170}, 150, rgb(0xffffff, 0.9));
  parts::cloud_at(c, {470, 260}, 110, rgb(0xffffff, 0.85));
  // The outline runs down to both bottom corners, so no sky shows below the hills; the meadow and
  // the pond then cover much of it.
  c.shape({{0, 520}, {160, 420}, {330, 480}, {520, 400}, {768, 470}, {768, 1024}, {0, 1024}},
          rgb(0x9ccc9c), darker(rgb(0x9ccc9c), 0.8), 4);
  // The nearer meadow has no outline, which lets it meet the hills softly.
  c.shape({{0, 600}, {250, 560}, {560, 590}, {768, 560}, {768, 1024}, {0, 1024}}, rgb(0xb5dcae),
          kNone, 0);
  // With radii 330 and 170 about (384, 780), the pond spans 54 to 714 across and 610 to 950 down.
  const auto pond = ellipse_points({384, 780}, 330, 170, 90);
  c.shape(pond, rgb(0x8ec9e6), rgb(0x5aa3c8), 6);
  // The waves run from 160 to 600, which stays inside the pond at all three heights: at 860, the
  // narrowest, it still reaches from about 93 to 675.
  for (double y : {720.0, 790.0, 860.0}) parts::wave_line(c, y, 160, 600, rgb(0xc9e8f5), 4);
  // The centre is itself a corner of the outline, so the edge dips inward between the upper left
  // and upper right corners and gives the leaf its notch.
  for (const Pt& p : {Pt{230, 760}, Pt{480, 830}, Pt{560, 720}}) {
    c.shape({{p.x, p.y},
             {p.x + 40, p.y - 22},
             {p.x + 48, p.y + 10},
             {p.x + 5, p.y + 30},
             {p.x - 40, p.y + 12},
             {p.x - 32, p.y - 18}},
            rgb(0x66bb6a), darker(rgb(0x66bb6a), 0.7), 3);
  }
  // Sits on the second leaf, whose centre is (480, 830), and so has to be drawn after the leaves.
  c.ellipse({480, 818}, 12, 10, rgb(0xf8bbd0), rgb(0xd81b60), 2);
  for (double x = 40; x < 140; x += 18) {
    c.limb({{x, 1000}, {x + 8, 820.0 + (static_cast<int>(x) % 3) * 20}}, rgb(0x558b2f), 5);
  }
  for (double x = 640; x < 740; x += 20) c.limb({{x, 1000}, {x - 6, 840}}, rgb(0x558b2f), 5);
  draw_motif(c, Motif::Tree, {20, 330, 190, 220});
  draw_motif(c, Motif::Flower, {650, 900, 90, 110});
  write_jpeg(canvas, file);
}

// What the download scene draws over this picture, and where: the back button at the top
// left, the activity indicator on the centre, and the band of its progress (which question,
// the bar, the bytes) below the turtle's line.
constexpr Box kBackButton{0, 0, 100, 90};
// Centred across the canvas: 300 + 168 / 2 = 384, half of 768.
constexpr Box kIndicator{300, 430, 168, 168};
constexpr Box kProgressBand{84, 855, 600, 150};

// Draws a soft backdrop with faint doodles and puts the title, the turtle and its line on top. The
// boxes are named first because the same ones serve both as places to draw and as areas to hold
// free of doodles.
void loading_look(const fs::path& file) {
  Canvas canvas(768, 1024, file.filename().string());
  Crayon& c = canvas.crayon();
  wash(canvas, rgb(0xe8e4ff), rgb(0xfff4e0));
  const Box loading{84, 270, 600, 140};
  const Box turtle{259, 600, 250, 200};
  const Box fetching{84, 800, 600, 56};
  // Holds the scene's own areas as well as this picture's; a new element needs its box here too,
  // or doodles may run behind it.
  const std::vector<Box> clear = {kBackButton, kIndicator, kProgressBand,
                                  loading,     turtle,     fetching};
  // The doodles go into two bands, 0 to 300 and 560 to 1024, which leaves the strip around the
  // indicator without any.
  scatter_doodles(canvas, {0, 0, 768, 300}, 8, 0.25, clear);
  scatter_doodles(canvas, {0, 560, 768, 464}, 10, 0.25, clear);
  draw_text(canvas.cr(), "Loading\u2026", loading,
            {kHandFont, 110, rgb(0x5e35b1), true, Align::Centre, VAlign::Middle, kWhite, 8});
  draw_motif(c, Motif::Turtle, turtle);
  draw_text(canvas.cr(), "Our turtle is fetching the pictures", fetching,
            {kHandFont, 40, rgb(0x4a4a4a), false});
  write_jpeg(canvas, file);
}

// Shows a child's drawing on a sheet of paper, a row of crayons under it and a call to tap at the
// foot.
void contest_page(const fs::path& file) {
  Canvas canvas(768, 1024, file.filename().string());
  Crayon& c = canvas.crayon();
  wash(canvas, rgb(0xfff3c4), rgb(0xffe0b2));
  // The band above the title is the page's own: its home button and the grown-ups' button.
  draw_text(canvas.cr(), "Draw your own pondrix!", {40, 92, 688, 200},
            {kHandFont, 96, rgb(0xd84315), true, Align::Centre, VAlign::Middle, kWhite, 10});
  // The paper must come before the motifs. It spans 134 to 634 across and 300 to 720 down, and the
  // three motif boxes lie within that.
  drawing_paper(canvas, {134, 300, 500, 420}, kWhite, rgb(0x90a4ae));
  draw_motif(c, Motif::Giraffe, {170, 330, 260, 340});
  draw_motif(c, Motif::Sun, {450, 330, 150, 150});
  draw_motif(c, Motif::Flower, {460, 520, 130, 170});
  const Colour crayons[] = {rgb(0xe53935), rgb(0x1e88e5), rgb(0x43a047), rgb(0xfdd835),
                            rgb(0x8e24aa)};
  // The bodies start at 190, 285, 380, 475 and 570, each 40 wide. The loop count has to match the
  // length of the colour array.
  for (int i = 0; i < 5; ++i) {
    const double x = 190 + i * 95;
    c.shape({{x, 770}, {x + 40, 770}, {x + 40, 860}, {x, 860}}, crayons[i], kInk, 4);
    // The tip shares the body's top edge at 770 and rises to 735, which keeps it below the paper's
    // edge at 720.
    c.shape({{x, 770}, {x + 20, 735}, {x + 40, 770}}, lighter(crayons[i], 0.2), kInk, 4);
  }
  // The band goes down before its text, whose box of 895 to 985 fits within the band's 890 to 990.
  c.flat(rounded_rect_points({44, 890, 680, 100}, 30), rgb(0x1f7a8c, 0.9));
  draw_text(canvas.cr(), "Tap to see the open questions", {64, 895, 640, 90},
            {kHandFont, 52, kWhite, true});
  write_jpeg(canvas, file);
}

// Stacks the title, the explanation, a row of animals and the address band. The boxes are fixed,
// so a longer text has to fit its own: the explanation ends at 670 and the animals begin at 680.
void info_page(const fs::path& file) {
  Canvas canvas(768, 1024, file.filename().string());
  Crayon& c = canvas.crayon();
  wash(canvas, rgb(0xe3f2fd), rgb(0xf1f8e9));
  draw_text(canvas.cr(), "Pondrix", {40, 90, 688, 140},
            {kHandFont, 120, rgb(0x1f7a8c), true, Align::Centre, VAlign::Middle, kWhite, 10});
  draw_text(canvas.cr(),
            "A picture book of big why-questions.\n\n"
            "First comes the question. Then you see the pondrixes: answers that children "
            "dreamed up and drew. Tap the red cloud for \u201cno\u201d and the blue cloud "
            "for \u201cyes\u201d. At the end, the truth tells you what scientists know.\n\n"
            "New packages of questions arrive from time to time, and in the contest you can "
            "draw your own answer.",
            {70, 250, 628, 420}, {kPlainFont, 34, rgb(0x263238), false});
  draw_motif(c, Motif::Rabbit, {90, 680, 170, 150});
  draw_motif(c, Motif::Elephant, {290, 680, 190, 150});
  draw_motif(c, Motif::Snake, {510, 680, 170, 150});
  // The page's tap zone lies 130 to 170 above the bottom edge. The screen writes the site's
  // address onto this band from its setting, so the picture carries no address of its own.
  c.flat(rounded_rect_points({144, 846, 480, 56}, 26), rgb(0x1f7a8c));
  draw_text(canvas.cr(), "Tap the address to visit our web site", {84, 912, 600, 50},
            {kHandFont, 30, rgb(0x455a64), false});
  write_jpeg(canvas, file);
}

}  // namespace

// The four pictures share no canvas or crayon, so their order is free.
void make_backgrounds(const fs::path& res) {
  pond_scene(res / "tmp back" / "newbdg.jpg");
  loading_look(res / "tmp back" / "synck_bg.jpg");
  contest_page(res / "images" / "pdxcontest.jpg");
  info_page(res / "pdx-info.jpg");
}

}  // namespace resgen
