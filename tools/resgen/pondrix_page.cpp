// One pondrix page: a child's drawing of their answer. Every page is composed on its own, as if
// a different child drew it: the child's hand (shake, weight, scribbling), the setting on the
// ground, where the animal stands and how it leans, the colours it is given, and the things
// drawn around it. The choices come from the page's own seed, so the result never changes.
#include <algorithm>
#include <cmath>
#include <string>

#include "tools/resgen/motif_parts.h"
#include "tools/resgen/paper.h"
#include "tools/resgen/question_art.h"
#include "tools/resgen/text.h"

namespace resgen {

namespace {

using parts::kInk;

constexpr Colour kWordColours[] = {rgb(0xd32f2f), rgb(0x1565c0), rgb(0x2e7d32), rgb(0x6a1b9a),
                                   rgb(0xe65100), rgb(0x00838f), rgb(0xad1457)};
constexpr Colour kPapers[] = {rgb(0xffffff), rgb(0xfffbea), rgb(0xf1f8ff), rgb(0xfff1f5),
                              rgb(0xf3fff0), rgb(0xfff6e8), rgb(0xf6f0ff)};
constexpr Colour kFrames[] = {rgb(0xb0bec5), rgb(0xf48fb1), rgb(0x90caf9), rgb(0xa5d6a7),
                              rgb(0xffcc80), rgb(0xce93d8), rgb(0xbcaaa4)};
// A child's crayon box, for colouring an animal in a colour of their own.
constexpr Colour kCrayons[] = {rgb(0x8e24aa), rgb(0x1e88e5), rgb(0xe53935),
                               rgb(0x43a047), rgb(0xfb8c00), rgb(0xec407a)};

// Seven children's hands: steady, shaky and thin, heavy with cross-hatching, quick and
// sloppy, and in between.
constexpr Hand kHands[] = {
    {1.0, 1.0, 1.0, 0, false}, {2.6, 0.7, 1.5, 3, false}, {1.3, 1.7, 0.6, 0, true},
    {0.7, 1.3, 2.4, 6, false}, {2.0, 1.1, 1.0, 4, true},  {1.2, 0.65, 0.8, 1, false},
    {3.0, 1.4, 1.8, 7, false},
};

// How the child shows the animal.
enum class Pose { Standing, Jumping, Tumbling, WithBaby, Close };

// What the drawing stands on.
enum class Setting { Meadow, Beach, Hills, Room, Snow, Pond };
constexpr Setting kSettings[] = {Setting::Meadow, Setting::Beach, Setting::Hills,
                                 Setting::Room,   Setting::Snow,  Setting::Pond};

// Little things a child adds around the answer.
constexpr Motif kExtras[] = {Motif::Flower,  Motif::Butterfly, Motif::Star,  Motif::Bird,
                             Motif::Balloon, Motif::Heart,     Motif::Apple, Motif::Ball};

template <typename T, std::size_t N>
const T& pick(const T (&items)[N], int i) {
  return items[static_cast<std::size_t>(i) % N];
}

void grass_blades(Crayon& c, double y, double x0, double x1, Colour colour) {
  std::vector<Pt> blades;
  for (double x = x0; x < x1; x += c.rng().uniform(10, 18)) {
    blades.push_back({x, y});
    blades.push_back({x + 6, y - c.rng().uniform(8, 24)});
  }
  blades.push_back({x1, y});
  c.stroke(blades, colour, 4);
}

// The ground from y to the foot of the sheet; the signature is written on it later.
void ground(Crayon& c, Setting setting, double y, double w, double h) {
  const double foot = h - 14;
  switch (setting) {
    case Setting::Meadow:
      c.shape({{14, y + 10}, {w * 0.5, y - 8}, {w - 14, y + 6}, {w - 14, foot}, {14, foot}},
              rgb(0xc5e8b0), kNone, 0);
      grass_blades(c, y + 6, 30, w - 30, rgb(0x43a047));
      break;
    case Setting::Beach:
      c.shape({{14, y - 30}, {w - 14, y - 36}, {w - 14, y + 4}, {14, y + 10}}, rgb(0x90caf9), kNone,
              0);
      parts::wave_line(c, y - 18, 20, w - 20, rgb(0x1e88e5), 3);
      c.shape({{14, y + 6}, {w - 14, y}, {w - 14, foot}, {14, foot}}, rgb(0xffe0a3), kNone, 0);
      for (int i = 0; i < 14; ++i)
        c.dot({c.rng().uniform(30, w - 30), c.rng().uniform(y + 20, foot - 10)}, 2.5,
              rgb(0xd7a35b));
      break;
    case Setting::Hills:
      c.shape({{14, y + 20},
               {w * 0.3, y - 40},
               {w * 0.62, y + 10},
               {w - 14, y - 20},
               {w - 14, foot},
               {14, foot}},
              rgb(0xaed581), rgb(0x689f38), 4);
      c.shape({{14, y + 40}, {w * 0.55, y + 16}, {w - 14, y + 44}, {w - 14, foot}, {14, foot}},
              rgb(0xdcedc8), kNone, 0);
      break;
    case Setting::Room:
      c.shape({{14, y}, {w - 14, y}, {w - 14, foot}, {14, foot}}, rgb(0xe6c9a8), kNone, 0);
      for (double x = 60; x < w - 20; x += 90)
        c.line({x, y + 4}, {x - 20, foot - 4}, rgb(0xb08968), 3);
      c.line({14, y}, {w - 14, y}, rgb(0x8d6e63), 5);
      c.shape(ellipse_points({w * 0.5, y + 40}, w * 0.34, 26, 40), rgb(0xef9a9a), rgb(0xc62828), 3);
      break;
    case Setting::Snow:
      c.shape({{14, y + 8}, {w * 0.4, y - 10}, {w - 14, y + 4}, {w - 14, foot}, {14, foot}},
              rgb(0xeef6ff), rgb(0x90a4ae), 3);
      for (int i = 0; i < 12; ++i)
        parts::star_at(c, {c.rng().uniform(30, w - 30), c.rng().uniform(y + 20, foot - 10)}, 5,
                       rgb(0x90caf9));
      break;
    case Setting::Pond:
      c.shape({{14, y + 6}, {w - 14, y}, {w - 14, foot}, {14, foot}}, rgb(0xc8e6c9), kNone, 0);
      c.shape(ellipse_points({w * 0.3, y + 30}, 110, 20, 40), rgb(0x81d4fa), rgb(0x4fa3e0), 3);
      grass_blades(c, y + 6, w * 0.55, w - 30, rgb(0x558b2f));
      break;
  }
}

// Something in the sky above the ground, below the words.
void sky(Crayon& c, int kind, Box area) {
  switch (kind % 4) {
    case 0:
      parts::sun_at(c, {area.right() - 50, area.y + 50}, 34);
      break;
    case 1:
      parts::cloud_at(c, {area.x + 80, area.y + 40}, 80, rgb(0xffffff, 0.95));
      parts::cloud_at(c, {area.right() - 90, area.y + 60}, 60, rgb(0xf1f6ff, 0.95));
      break;
    case 2:
      for (int i = 0; i < 5; ++i)
        parts::star_at(c,
                       {c.rng().uniform(area.x + 20, area.right() - 20),
                        c.rng().uniform(area.y + 15, area.y + 80)},
                       c.rng().uniform(7, 12), rgb(0xffd23f));
      break;
    default:
      break;  // a plain sky
  }
}

// Draws the motif turned by the angle about its box's centre: the child's pose for it.
void leaning(Crayon& c, Motif m, Box box, bool mirrored, double angle) {
  cairo_t* cr = c.cr();
  cairo_save(cr);
  cairo_translate(cr, box.cx(), box.cy());
  cairo_rotate(cr, angle);
  cairo_translate(cr, -box.cx(), -box.cy());
  draw_motif(c, m, box, mirrored);
  cairo_restore(cr);
}

// The animal in a crayon colour of the child's choice: its shading stays, its hue changes.
void recoloured(Crayon& c, Motif m, Box box, bool mirrored, double angle, Colour crayon) {
  cairo_t* cr = c.cr();
  cairo_push_group(cr);
  leaning(c, m, box, mirrored, angle);
  cairo_pattern_t* animal = cairo_pop_group(cr);
  cairo_push_group(cr);
  cairo_set_source(cr, animal);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_HSL_HUE);
  set_colour(cr, with_alpha(crayon, 0.75));
  cairo_mask(cr, animal);
  cairo_pop_group_to_source(cr);
  cairo_paint(cr);
  cairo_pattern_destroy(animal);
}

// One attempt at the page; each further attempt draws the animal smaller and straighter.
void compose(Canvas& canvas, const QuestionContent& q, int index, int attempt) {
  const Answer& a = q.answers[static_cast<std::size_t>(index)];
  Crayon& c = canvas.crayon();
  Rng& rng = c.rng();
  const double w = canvas.width(), h = canvas.height();
  // The question's own offset, so that page k of two questions differs too.
  const int kid = static_cast<int>(seed_of(q.caption) % 7);
  const int who = index + kid;
  c.set_hand(pondrix_hand(q, index));
  drawing_paper(canvas, canvas.bounds().inset(6), pick(kPapers, who), pick(kFrames, who + 3));
  const double words = draw_text(
      canvas.cr(), a.text, {34, 30, w - 68, h * 0.34},
      {kHandFont, 66, pick(kWordColours, index), true, Align::Centre, VAlign::Top, kNone, 0, true});
  const double top = 30 + words + 24;
  const double ground_y = h - rng.uniform(130, 240);
  ground(c, pick(kSettings, index * 5 + kid), ground_y, w, h);
  draw_checked(c, [&] { sky(c, index * 3 + kid, {40, top, w - 80, 100}); });

  // The animal: its pose, its size, its place across the page, which way it looks.
  // Only animals jump, tumble and have babies; a scene (the sea, the sky) is drawn upright.
  const bool animal = q.subject <= Motif::Bird;
  const int turn = (index * 3 + kid + rng.below(2)) % 5;
  const Pose pose = animal ? static_cast<Pose>(turn) : turn % 2 == 0 ? Pose::Standing : Pose::Close;
  const double room = ground_y + 40 - top;
  const double scale = pose == Pose::Close ? 0.7 : pose == Pose::WithBaby ? 0.5 : 0.6;
  const double shrink = std::pow(0.88, attempt);
  const double size = std::min(room, w * scale * rng.uniform(0.85, 1.1)) * shrink;
  // Left or right, so that the answer's thing has a column of its own beside the animal.
  const int place = rng.below(2) * 2;
  const double subject_x = place == 0 ? 40 : w - 40 - size;
  const double lift = pose == Pose::Jumping ? std::min(80.0, room - size) : 0;
  const Box subject{subject_x, ground_y + 40 - size - lift, size, size};
  const bool mirrored = place == 2 ? rng.below(4) != 0 : rng.below(4) == 0;
  const double angle = pose == Pose::Tumbling  ? (rng.below(2) ? 0.5 : -0.5)
                       : pose == Pose::Jumping ? (mirrored ? 0.2 : -0.2)
                                               : rng.uniform(-0.12, 0.12);
  const double straighter = std::pow(0.6, attempt);
  if (pose == Pose::Jumping) {
    for (int i = 0; i < 3; ++i) {
      const double x = subject.x + size * (0.3 + 0.2 * i);
      c.stroke({{x - 14, ground_y + 30}, {x, ground_y + 14}, {x + 14, ground_y + 30}},
               rgb(0x78909c), 3);
    }
  }
  if (rng.below(3) == 0) {
    recoloured(c, q.subject, subject, mirrored, angle * straighter, pick(kCrayons, kid + index));
  } else {
    leaning(c, q.subject, subject, mirrored, angle * straighter);
  }
  if (pose == Pose::WithBaby) {
    const double baby = size * 0.45;
    const double bx = mirrored ? subject.x - baby * 0.6 : subject.right() - baby * 0.4;
    leaning(c, q.subject, {std::clamp(bx, 30.0, w - 30 - baby), ground_y + 40 - baby, baby, baby},
            mirrored, -angle * straighter);
  }

  // The answer's thing in the widest free column beside the animal, high or low.
  const double left_room = subject.x - 30, right_room = w - 30 - subject.right();
  const bool prop_right = right_room >= left_room;
  const double column = std::max(left_room, right_room);
  const double prop_size = std::clamp(column - 10, w * 0.2, w * 0.36) * shrink;
  const double prop_x = prop_right ? w - 30 - prop_size : 30;
  const double prop_y = rng.below(2) == 0 ? top + 10 : ground_y + 30 - prop_size;
  const Box prop{prop_x, std::max(top, prop_y), prop_size, prop_size};
  leaning(c, a.prop, prop, rng.below(2) == 0, rng.uniform(-0.25, 0.25));

  // One or two small things of the child's own, in the gaps.
  const int extras = 1 + rng.below(2);
  for (int i = 0; i < extras; ++i) {
    const double s = rng.uniform(56, 84) * shrink;
    const double x = prop_right ? rng.uniform(30, std::max(31.0, subject.x - s))
                                : rng.uniform(std::min(w - 31 - s, subject.right()), w - 30 - s);
    const Box spot{x, ground_y - s * rng.uniform(0.2, 0.6), s, s};
    draw_motif(c, pick(kExtras, rng.below(8)), spot);
  }

  // The signature, in one corner or the other.
  const bool sign_left = rng.below(2) == 0;
  draw_text(canvas.cr(), std::string(a.artist), {sign_left ? 34.0 : w - 264, h - 74, 230, 56},
            {kHandFont, 36, kInk, false, sign_left ? Align::Left : Align::Centre, VAlign::Middle,
             kNone, 0, true});
  c.set_hand({});
}

}  // namespace

Hand pondrix_hand(const QuestionContent& q, int index) {
  return pick(kHands, index + static_cast<int>(seed_of(q.caption) % 7));
}

// A child would not draw over their own words: the composition is tried on a scratch sheet
// with the page's own seed and drawn smaller until nothing crosses the words.
void draw_pondrix(Canvas& canvas, const QuestionContent& q, int index) {
  constexpr int kAttempts = 8;
  int attempt = 0;
  for (; attempt < kAttempts - 1; ++attempt) {
    Canvas trial(canvas.width(), canvas.height(), canvas.layout().name());
    compose(trial, q, index, attempt);
    if (trial.layout().faults().empty()) break;
  }
  compose(canvas, q, index, attempt);
}

}  // namespace resgen
