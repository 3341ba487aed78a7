// The intro wall: twelve children's drawings and the self-portraits of the four featured artists,
// whose first names the screen writes under their pictures.
#include <string>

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

struct Artwork {
  Motif motif;
  Colour sky;
  Colour ground;
  std::string_view artist;
};

// Artworks 1, 10, 3 and 12 are featured, by Mia, Leo, Zoe and Ben.
constexpr Artwork kArtworks[12] = {
    {Motif::Sun, rgb(0x8fd3ff), rgb(0x7ccf6b), "Mia"},
    {Motif::House, rgb(0xb3e5fc), rgb(0x8bc34a), "Ava"},
    {Motif::Cat, rgb(0xffe0b2), rgb(0xffcc80), "Zoe"},
    {Motif::Rainbow, rgb(0xe1f5fe), rgb(0x9ccc65), "Sam"},
    {Motif::Fish, rgb(0x81d4fa), rgb(0x4fc3f7), "Lily"},
    {Motif::Rocket, rgb(0x283593), rgb(0x3949ab), "Max"},
    {Motif::Flower, rgb(0xfff9c4), rgb(0xaed581), "Emma"},
    {Motif::Tree, rgb(0xdcedc8), rgb(0x8bc34a), "Noah"},
    {Motif::Dog, rgb(0xf8bbd0), rgb(0xa5d6a7), "Ruby"},
    {Motif::Boat, rgb(0xb3e5fc), rgb(0x4fa3e0), "Leo"},
    {Motif::Butterfly, rgb(0xf3e5f5), rgb(0xc5e1a5), "Finn"},
    {Motif::Dinosaur, rgb(0xfff3e0), rgb(0xbcaaa4), "Ben"},
};

// The intro shows the tiles at the edges of the screen, some of them cut by it, and enlarges the
// featured ones: this part of every tile stays on the screen at every scale the intro uses
// (the right column loses 31 units, the bottom row 24, the top row 3).
constexpr Box kShownPart{6, 6, 222, 224};
// The artist's name sticker, bottom left inside the shown part.
constexpr Box kNameLabel{12, 188, 118, 38};

void artwork(const fs::path& res, int number, const Artwork& a) {
  const std::string name = "splace_scrren_img/" + std::to_string(number) + ".png";
  Canvas canvas(261, 256, name);
  Crayon& c = canvas.crayon();
  wash(canvas, a.sky, lighter(a.sky, 0.4));
  c.shape({{0, 200}, {130, 188}, {261, 202}, {261, 256}, {0, 256}}, a.ground, kNone, 0);
  if (a.motif == Motif::Rocket) {
    for (int i = 0; i < 9; ++i) {
      parts::star_at(c, {c.rng().uniform(15, 246), c.rng().uniform(15, 180)}, 6, rgb(0xffee58));
    }
  } else if (a.motif != Motif::Sun && a.motif != Motif::Fish && a.motif != Motif::Dinosaur) {
    parts::sun_at(c, {225, 35}, 26);
  }
  draw_motif(c, a.motif, {30, 8, 201, 178});
  c.outline(rounded_rect_points(canvas.bounds().inset(4), 10), rgb(0xffffff), 5);
  canvas.layout().keep_words_inside(kShownPart);
  c.shape(rounded_rect_points(kNameLabel, 10), rgb(0xfffdf5), kInk, 3);
  draw_text(canvas.cr(), a.artist, kNameLabel.inset(5), {kHandFont, 30, kInk, true});
  write_png(canvas, res / name, kLoosePalette);
}

struct Artist {
  std::string_view file;
  Colour backdrop;
  Colour skin;
  Colour hair;
  Colour shirt;
  int hairstyle;  // 0 pigtails, 1 short, 2 curls, 3 cap
};

constexpr Artist kArtists[] = {
    {"kid77.png", rgb(0xfff59d), rgb(0xffd7b5), rgb(0xe0a040), rgb(0xe91e63), 0},
    {"kid22.png", rgb(0xb3e5fc), rgb(0xc68a5a), rgb(0x3e2723), rgb(0x43a047), 1},
    {"kid444.png", rgb(0xe1bee7), rgb(0x8d5a3b), rgb(0x1b1b1b), rgb(0xff9800), 2},
    {"kid33.png", rgb(0xc8e6c9), rgb(0xf1c8a5), rgb(0xb5651d), rgb(0x1e88e5), 3},
};

void hair(Crayon& c, const Artist& a, Pt head) {
  switch (a.hairstyle) {
    case 0:
      c.ellipse({head.x - 48, head.y + 5}, 16, 24, a.hair, kInk, 3);
      c.ellipse({head.x + 48, head.y + 5}, 16, 24, a.hair, kInk, 3);
      c.shape(ellipse_points({head.x, head.y - 30}, 42, 20, 30), a.hair, kInk, 3);
      break;
    case 1:
      c.shape(ellipse_points({head.x, head.y - 32}, 40, 16, 30), a.hair, kInk, 3);
      break;
    case 2:
      for (int i = 0; i < 9; ++i) {
        const double x = head.x - 44 + i * 11;
        c.ellipse({x, head.y - 34 + (i % 2) * 6}, 11, 11, a.hair, kNone, 0);
      }
      break;
    default:
      c.shape({{head.x - 44, head.y - 20},
               {head.x - 38, head.y - 48},
               {head.x + 38, head.y - 48},
               {head.x + 44, head.y - 20}},
              rgb(0xd32f2f), kInk, 3);
      c.shape({{head.x + 30, head.y - 24}, {head.x + 75, head.y - 20}, {head.x + 44, head.y - 14}},
              rgb(0xd32f2f), kInk, 3);
      break;
  }
}

void self_portrait(const fs::path& res, const Artist& a) {
  const std::string name = "splace_scrren_img/" + std::string(a.file);
  Canvas canvas(170, 150, name);
  Crayon& c = canvas.crayon();
  c.shape(rounded_rect_points(canvas.bounds().inset(3), 14), a.backdrop, kWhite, 5);
  c.shape({{30, 150}, {40, 112}, {130, 112}, {140, 150}}, a.shirt, kInk, 3);
  const Pt head{85, 68};
  c.ellipse(head, 40, 42, a.skin, kInk, 3);
  hair(c, a, head);
  parts::eye_at(c, {head.x - 14, head.y - 4}, 6);
  parts::eye_at(c, {head.x + 14, head.y - 4}, 6);
  c.dot({head.x - 26, head.y + 12}, 6, rgb(0xf48fb1, 0.7));
  c.dot({head.x + 26, head.y + 12}, 6, rgb(0xf48fb1, 0.7));
  c.stroke({{head.x - 14, head.y + 16}, {head.x, head.y + 26}, {head.x + 14, head.y + 16}},
           rgb(0xc62828), 3);
  write_png(canvas, res / name, kLoosePalette);
}

}  // namespace

void make_intro_wall(const fs::path& res) {
  for (int k = 1; k <= 12; ++k) artwork(res, k, kArtworks[k - 1]);
  for (const Artist& a : kArtists) self_portrait(res, a);
}

}  // namespace resgen
