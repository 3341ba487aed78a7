/*
 * Paints a question's backdrop, its page, the thumbnails of its answers, its truth poster and a
 * round portrait. Places are worked out from the canvas size and fixed margins, and later calls
 * paint over earlier ones, so each ground comes first. Wobble and scatter draw on the crayon's
 * random numbers, so adding or reordering such calls changes what follows on that canvas. The
 * thumbnail also changes the crayon's hand and has to put it back.
 */
#include "tools/resgen/question_art.h"

#include <algorithm>
#include <string>

#include "tools/resgen/motif_parts.h"
#include "tools/resgen/paper.h"
#include "tools/resgen/text.h"

namespace resgen {

namespace {

using parts::kInk;

// Papers for the thumbnails' sheets, taken in turn.
constexpr Colour kPapers[] = {rgb(0xffffff), rgb(0xfffbea), rgb(0xf1f8ff), rgb(0xfff1f5),
                              rgb(0xf3fff0), rgb(0xfff6e8), rgb(0xf6f0ff)};

// Wraps round past the end: with seven papers, index 9 takes number 2. The index must not be
// negative.
template <typename T, std::size_t N>
const T& cycle(const T (&items)[N], int i) {
  return items[static_cast<std::size_t>(i) % N];
}

// One zigzag stroke: feet on y every 14 units, with a tip of random height between them.
void grass(Crayon& c, double y, double x0, double x1) {
  std::vector<Pt> blades;
  for (double x = x0; x < x1; x += 14) {
    blades.push_back({x, y});
    blades.push_back({x + 7, y - c.rng().uniform(10, 22)});
  }
  blades.push_back({x1, y});
  c.stroke(blades, rgb(0x43a047), 4);
}

}  // namespace

void draw_question_backdrop(Canvas& canvas, const QuestionContent& q) {
  wash(canvas, lighter(q.tint, 0.8), lighter(q.tint, 0.6));
  scatter_doodles(canvas, canvas.bounds().inset(20), 16, 0.2);
}

void draw_question_page(Canvas& canvas, const QuestionContent& q) {
  Crayon& c = canvas.crayon();
  const double w = canvas.width(), h = canvas.height();
  drawing_paper(canvas, canvas.bounds().inset(16), rgb(0xfffdf5), q.tint);
  draw_text(
      canvas.cr(), q.caption, {60, 50, w - 120, 260},
      {kHandFont, 84, darker(q.tint, 0.5), true, Align::Centre, VAlign::Middle, kWhite, 6, true});
  const double top = 330;
  grass(c, h - 90, 50, w - 50);
  // The side columns stay free for the question marks.
  draw_motif(c, q.subject, {165, top, w - 330, h - top - 80});
  const TextStyle mark{kHandFont, 150, rgb(0xe53935), true, Align::Centre, VAlign::Middle,
                       kWhite,    6};
  // The marks fill x from 40 to 150 and from w - 150 to w - 40, each 15 short of the subject's
  // box, which runs from 165 to w - 165.
  draw_text(canvas.cr(), "?", {40, top + 20, 110, 180}, mark);
  draw_text(canvas.cr(), "?", {w - 150, top + 160, 110, 180}, mark);
}

void draw_pondrix_thumbnail(Canvas& canvas, const QuestionContent& q, int index) {
  // The index isn't checked here, so the caller must pass one that q.answers has.
  const Answer& a = q.answers[static_cast<std::size_t>(index)];
  Crayon& c = canvas.crayon();
  const Box b = canvas.bounds();
  c.shape(rounded_rect_points(b.inset(4), 18), cycle(kPapers, index), q.tint, 5);
  // Drawn by the page's own child, the animal facing the way it does there more often than not.
  c.set_hand(pondrix_hand(q, index));
  // Odd thumbnails swap sides. On a width of 200 the animal spans 12 to 136 and the prop 116 to
  // 184; mirrored, they span 68 to 192 and 10 to 78. The prop is drawn second, so it lies on top
  // where they meet.
  const bool mirrored = index % 2 == 1;
  draw_motif(c, q.subject, {mirrored ? b.w * 0.34 : 12, 30, b.w * 0.62, b.h * 0.62}, mirrored);
  draw_motif(c, a.prop, {mirrored ? 10 : b.w * 0.58, 14, b.w * 0.34, b.h * 0.34});
  // Back to the default hand, so the magnifier looks alike on every thumbnail whichever child drew
  // the rest.
  c.set_hand({});
  draw_motif(c, Motif::Magnifier, {b.w - 52, b.h - 52, 40, 40});
}

void draw_truth_poster(Canvas& canvas, const QuestionContent& q) {
  Crayon& c = canvas.crayon();
  const double w = canvas.width(), h = canvas.height();
  wash(canvas, lighter(q.tint, 0.85), rgb(0xffffff));
  draw_text(canvas.cr(), q.caption, {40, 40, w - 80, 170},
            {kHandFont, 60, darker(q.tint, 0.45), true});
  // A ribbon: the middle point of each end is pulled in by 20, which cuts the notches.
  c.shape({{24, 235}, {w - 24, 228}, {w - 44, 300}, {w - 24, 372}, {24, 378}, {44, 305}},
          darker(q.tint, 0.8), darker(q.tint, 0.5), 5);
  // The narration reads the title and the facts: the caption above them was read on the
  // question page, and the badges and the closing words are no part of the explanation.
  draw_text(canvas.cr(), q.truth_title, {70, 240, w - 140, 130},
            {.family = kPlainFont, .size = 54, .colour = kWhite, .bold = true, .spoken = true});
  const double first = 420, last = h - 200, gap = 36;
  const double n = static_cast<double>(q.facts.size());
  // The facts share the height left after the gaps between them. At h = 2000 there are 1380 units:
  // two facts get 672 each and are stacked, three get 436 and set picture and text side by side.
  const double panel = (last - first - gap * (n - 1)) / n;
  const bool stacked = panel >= 640;
  for (std::size_t i = 0; i < q.facts.size(); ++i) {
    const Fact& f = q.facts[i];
    const Box card{30, first + static_cast<double>(i) * (panel + gap), w - 60, panel};
    c.shape(rounded_rect_points(card, 28), kWhite, q.tint, 6);
    const Pt badge{card.x + 46, card.y + 46};
    c.ellipse(badge, 30, 30, q.tint, darker(q.tint, 0.6), 4);
    draw_text(canvas.cr(), std::to_string(i + 1), {badge.x - 30, badge.y - 30, 60, 60},
              {kPlainFont, 38, kWhite, true});
    const TextStyle body{.family = kPlainFont,
                         .size = stacked ? 46.0 : 40.0,
                         .colour = rgb(0x263238),
                         .bold = false,
                         .spoken = true};
    if (stacked) {
      // The text starts 20 under the picture and ends 30 above the card's foot: a panel of 672 has
      // art of 336 and 246 for the text.
      const double art = std::min(panel * 0.5, 380.0);
      draw_motif(c, f.icon, {card.cx() - art / 2, card.y + 40, art, art});
      draw_text(canvas.cr(), f.text,
                {card.x + 40, card.y + art + 60, card.w - 80, card.h - art - 90}, body);
    } else {
      // The 110 taken off the text's width is the two margins of 40 and the gap of 30, so it holds
      // whichever side the art is on.
      const double art = std::min(card.h - 80, 220.0);
      const bool art_left = i % 2 == 0;
      const double art_x = art_left ? card.x + 40 : card.right() - 40 - art;
      const double text_x = art_left ? art_x + art + 30 : card.x + 40;
      draw_motif(c, f.icon, {art_x, card.cy() - art / 2, art, art});
      draw_text(canvas.cr(), f.text, {text_x, card.y + 30, card.w - art - 110, card.h - 60}, body);
    }
  }
  // The last card ends at h - 200, so these words and the subject beside them sit in the strip
  // below it.
  draw_text(canvas.cr(), "Now you know!", {40, h - 170, w * 0.6, 120},
            {kHandFont, 64, darker(q.tint, 0.5), true});
  draw_motif(c, q.subject, {w * 0.62, h - 190, w * 0.32, 170});
}

void draw_portrait(Canvas& canvas, Motif subject, Colour tint) {
  Crayon& c = canvas.crayon();
  const Box b = canvas.bounds();
  // The radii stop 4 short of the canvas edge to leave room for the outline.
  c.ellipse({b.cx(), b.cy()}, b.w / 2 - 4, b.h / 2 - 4, lighter(tint, 0.55), kWhite, 6);
  draw_motif(c, subject, b.inset(b.w * 0.14));
}

}  // namespace resgen
