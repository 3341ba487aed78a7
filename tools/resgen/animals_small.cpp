// The smaller animals, the pets and the sea creatures.
#include <cmath>
#include <numbers>

#include "tools/resgen/motif_parts.h"

namespace resgen::parts {

namespace {
constexpr double kPi = std::numbers::pi;
}

void snake(Crayon& c) {
  const Colour skin = rgb(0x5cb85c);
  // The tongue reaches past the right edge: drawn smaller and to the left to stay in the box.
  cairo_save(c.cr());
  // Cairo applies the scale to a point first and the shift after it, so x becomes 0.85 * x - 12.
  // The tongue's tip at x = 128 lands at 96.8.
  cairo_translate(c.cr(), -12, 0);
  cairo_scale(c.cr(), 0.85, 0.85);
  std::vector<Pt> body;
  // 41 points along one and a half sine waves, while the -40 * t term lifts the body towards the
  // head: it starts at (-90, 55) and ends at (60, 15).
  for (int i = 0; i <= 40; ++i) {
    const double t = i / 40.0;
    body.push_back({-90 + 150 * t, 55 - 25 * std::sin(t * 3 * kPi) - 40 * t});
  }
  c.limb(body, skin, 24);
  // Spots at points 4, 10, 16 and so on up to 40. The last one sits at the body's end and is
  // hidden by the head drawn next.
  for (std::size_t i = 4; i < body.size(); i += 6) c.dot(body[i], 5, rgb(0xffd23f));
  const Pt head = body.back();
  c.shape(ellipse_points({head.x + 12, head.y - 5}, 26, 18, 32), skin, kInk, kLine);
  c.dot({head.x + 16, head.y - 12}, 4, kInk);
  c.stroke({{head.x + 36, head.y}, {head.x + 58, head.y + 2}, {head.x + 68, head.y - 8}},
           rgb(0xd32f2f), 4);
  // The second prong of the fork starts at the middle point of the stroke above.
  c.line({head.x + 58, head.y + 2}, {head.x + 68, head.y + 10}, rgb(0xd32f2f), 4);
  // Undoes the shift and scale; without it, whatever is drawn next on this context would be shrunk
  // too.
  cairo_restore(c.cr());
}

void turtle(Crayon& c) {
  const Colour skin = rgb(0x9ccc65);
  const Colour shell = rgb(0x3f8f3f);
  for (double x : {-45.0, 35.0}) c.ellipse({x, 45}, 14, 20, skin, kInk, 4);
  c.ellipse({70, 15}, 24, 20, skin, kInk, kLine);
  c.dot({78, 8}, 4, kInk);
  c.stroke({{76, 24}, {84, 27}, {92, 22}}, kInk, 3);
  std::vector<Pt> dome;
  // The angle runs from pi to 2 * pi, where the sine is negative and y therefore points up: from
  // (-75, 35) over (0, -40) to (75, 35). The dome comes after the legs and head so that it covers
  // their inner parts.
  for (int i = 0; i <= 30; ++i) {
    const double t = kPi + kPi * i / 30;
    dome.push_back({75 * std::cos(t), 35 + 75 * std::sin(t)});
  }
  c.shape(dome, shell, kInk, kLine);
  c.clip(dome);
  // The lower hexagons reach below the shell's base at y = 35, for example 25 + 13 = 38 for the
  // middle one; the clip cuts them off there.
  for (const Pt& p : {Pt{-35, 5}, Pt{0, -15}, Pt{35, 5}, Pt{0, 25}, Pt{-50, 30}, Pt{50, 30}}) {
    std::vector<Pt> hex;
    for (int k = 0; k < 6; ++k)
      hex.push_back({p.x + 17 * std::cos(k * kPi / 3), p.y + 15 * std::sin(k * kPi / 3)});
    c.outline(hex, rgb(0xc5e1a5), 4);
  }
  c.unclip();
  // Drawn after the clip is released because it sticks out 5 units past the shell on each side.
  c.stroke({{-80, 36}, {80, 36}}, kInk, kLine);
}

void rabbit(Crayon& c) {
  const Colour fur = rgb(0xd9d4cf);
  const Colour pink = rgb(0xf4a6b8);
  // The ears reach far above the head: the whole rabbit is drawn smaller and lower so that
  // it stays inside its box, as every motif must.
  cairo_save(c.cr());
  // A height y becomes 22 + 0.82 * y: the ear centred at -95 with a half-length of 45 tops out
  // near -93 instead of -140, and the feet at 85 land near 92.
  cairo_translate(c.cr(), 0, 22);
  cairo_scale(c.cr(), 0.82, 0.82);
  c.ellipse({-20, 40}, 55, 45, fur, kInk, kLine);
  c.ellipse({-72, 50}, 14, 14, kWhite, kInk, 4);
  c.ellipse({25, 75}, 22, 10, fur, kInk, 4);
  // Ears come before the head, which covers their roots. Each pink inside repeats its ear's centre
  // and angle, so move the two together.
  c.shape(ellipse_points({5, -95}, 13, 45, 30, -0.15), fur, kInk, kLine);
  c.shape(ellipse_points({5, -95}, 6, 34, 24, -0.15), pink, kNone, 0);
  c.shape(ellipse_points({40, -88}, 13, 45, 30, 0.3), fur, kInk, kLine);
  c.shape(ellipse_points({40, -88}, 6, 34, 24, 0.3), pink, kNone, 0);
  c.ellipse({25, -25}, 38, 34, fur, kInk, kLine);
  c.dot({14, -32}, 4, kInk);
  c.dot({38, -32}, 4, kInk);
  c.ellipse({26, -18}, 6, 4, pink, kInk, 2);
  // The whiskers spread outwards: 4 units off the middle at the face and three times that at the
  // tip. On the right, the upper one runs from y = -20 to -34 and the lower from -12 to -10.
  for (double dy : {-4.0, 4.0}) {
    c.line({34, -16 + dy}, {68, -22 + dy * 3}, kInk, 2);
    c.line({18, -16 + dy}, {-16, -22 + dy * 3}, kInk, 2);
  }
  c.stroke({{18, -8}, {26, -3}, {34, -8}}, kInk, 3);
  cairo_restore(c.cr());
}

void hedgehog(Crayon& c) {
  const Colour spines = rgb(0x6d4c33);
  const Colour face = rgb(0xe8c9a0);
  std::vector<Pt> back;
  for (int i = 0; i <= 36; ++i) {
    const double t = kPi + kPi * i / 36;
    // Even steps are spine tips and odd ones the notches between. With 36 steps both ends of the
    // arc are tips, at x = -105 and x = 85. The factor 0.85 flattens the back, so its top is near
    // y = -31.
    const double r = (i % 2 == 0) ? 95 : 72;
    back.push_back({-10 + r * std::cos(t), 50 + r * 0.85 * std::sin(t)});
  }
  c.shape(back, spines, kInk, 4);
  // The face is laid over the front spines, and the feet come last, over the lower edge.
  c.shape({{40, 50}, {40, -10}, {98, 38}, {95, 50}}, face, kInk, kLine);
  c.dot({98, 40}, 7, kInk);
  c.dot({60, 18}, 4, kInk);
  c.stroke({{70, 42}, {78, 46}}, kInk, 3);
  for (double x : {-40.0, 10.0, 45.0}) c.ellipse({x, 55}, 10, 6, face, kInk, 3);
}

void cat(Crayon& c) {
  const Colour fur = rgb(0xff9f43);
  c.stroke({{40, 60}, {85, 40}, {80, 0}}, fur, 12);
  c.ellipse({0, 40}, 48, 50, fur, kInk, kLine);
  // The ears are mirrored about x = 0 and drawn before the head so that it hides their bases.
  c.shape({{-38, -40}, {-35, -92}, {-8, -62}}, fur, kInk, 4);
  c.shape({{38, -40}, {35, -92}, {8, -62}}, fur, kInk, 4);
  c.ellipse({0, -40}, 45, 38, fur, kInk, kLine);
  eye_at(c, {-16, -45}, 8);
  eye_at(c, {16, -45}, 8);
  c.shape({{-6, -30}, {6, -30}, {0, -23}}, rgb(0xf06292), kInk, 2);
  // The spread triples from cheek to tip, and each pass draws one whisker on either side.
  for (double dy : {-4.0, 4.0}) {
    c.line({10, -24 + dy}, {50, -28 + dy * 3}, kInk, 2);
    c.line({-10, -24 + dy}, {-50, -28 + dy * 3}, kInk, 2);
  }
  c.stroke({{-8, -16}, {0, -12}, {8, -16}}, kInk, 3);
}

void dog(Crayon& c) {
  const Colour fur = rgb(0xc8a27a);
  c.stroke({{-55, 10}, {-80, -15}, {-85, -35}}, fur, 10);
  for (double x : {-45.0, -25.0, 20.0, 40.0}) c.limb({{x, 30}, {x + 2, 85}}, fur, 12);
  c.shape(ellipse_points({-5, 20}, 58, 30, 48), fur, kInk, kLine);
  c.ellipse({50, -30}, 32, 30, fur, kInk, kLine);
  // Unlike the cat's, this ear hangs over the side of the head, so it is drawn after it.
  c.shape(ellipse_points({30, -25}, 12, 28, 24, 0.3), darker(fur, 0.6), kInk, 4);
  c.dot({58, -38}, 4, kInk);
  c.ellipse({80, -26}, 8, 6, kInk, kInk, 1);
  c.shape({{60, -10}, {70, -10}, {66, 8}}, rgb(0xef5350), kInk, 2);
  c.dot({-20, 12}, 10, darker(fur, 0.7));
}

void fish(Crayon& c) {
  const Colour scales = rgb(0xff8f1f);
  c.shape({{-55, 0}, {-95, -40}, {-90, 40}}, rgb(0xffb74d), kInk, kLine);
  c.shape(ellipse_points({5, 0}, 65, 42, 48), scales, kInk, kLine);
  // The same ellipse as the body, so scales near the rim are cut at its outline; keep the two
  // calls equal.
  c.clip(ellipse_points({5, 0}, 65, 42, 48));
  // Five columns by four rows. The step of 18 is twice the arc radius of 9, so arcs in a column
  // nearly touch.
  for (double x = -35; x < 40; x += 18) {
    for (double y = -25; y < 35; y += 18) {
      std::vector<Pt> arc;
      // Nine points from -1.4 to 1.4 radians, an arc bulging right, towards the head.
      for (int k = -4; k <= 4; ++k)
        arc.push_back({x + 9 * std::cos(k * 0.35), y + 9 * std::sin(k * 0.35)});
      c.stroke(arc, darker(scales, 0.75), 2.5);
    }
  }
  c.unclip();
  // The fin crosses the body's outline, so it has to wait until the clip is released.
  c.shape({{-5, -40}, {20, -62}, {35, -38}}, rgb(0xffb74d), kInk, 4);
  eye_at(c, {45, -8}, 9);
  c.stroke({{58, 15}, {64, 18}}, kInk, 3);
  for (const Pt& p : {Pt{80, -40}, Pt{88, -62}, Pt{78, -80}})
    c.ellipse(p, 6, 6, kNone, rgb(0x64b5f6), 2);
}

void dinosaur(Crayon& c) {
  const Colour skin = rgb(0x7cb342);
  c.limb({{-40, 20}, {-80, 30}, {-100, 10}}, skin, 18);
  for (double x : {-35.0, -10.0, 20.0, 40.0}) c.limb({{x, 30}, {x, 85}}, skin, 16);
  // The neck comes before both body and head, which cover its two ends.
  c.limb({{35, -5}, {55, -50}, {62, -80}}, skin, 18);
  c.shape(ellipse_points({0, 15}, 55, 35, 48), skin, kInk, kLine);
  c.ellipse({72, -82}, 20, 14, skin, kInk, kLine);
  c.dot({76, -88}, 3.5, kInk);
  // Five plates, at x = -40, -23, -6, 11 and 28. Each is 16 wide, so the step of 17 leaves 1 unit
  // between neighbours.
  for (double x = -40; x <= 30; x += 17) {
    c.shape({{x - 8, -16}, {x, -34}, {x + 8, -16}}, rgb(0xff7043), kInk, 3);
  }
  c.stroke({{80, -76}, {88, -74}}, kInk, 3);
}

void butterfly(Crayon& c) {
  const Colour wing = rgb(0xab47bc);
  const Colour low = rgb(0x29b6f6);
  c.ellipse({-42, -30}, 42, 36, wing, kInk, kLine);
  c.ellipse({42, -30}, 42, 36, wing, kInk, kLine);
  c.ellipse({-35, 35}, 30, 28, low, kInk, kLine);
  c.ellipse({35, 35}, 30, 28, low, kInk, kLine);
  for (const Pt& p : {Pt{-45, -32}, Pt{45, -32}, Pt{-35, 35}, Pt{35, 35}}) {
    c.dot(p, 10, rgb(0xffeb3b));
  }
  // Drawn after the wings because it hides where they meet: the upper pair touch at x = 0 and the
  // lower pair stop 5 units short of it.
  c.ellipse({0, 5}, 10, 55, rgb(0x4e342e), kInk, 3);
  c.stroke({{-3, -48}, {-15, -75}, {-25, -85}}, kInk, 3);
  c.stroke({{3, -48}, {15, -75}, {25, -85}}, kInk, 3);
}

void octopus(Crayon& c) {
  const Colour skin = rgb(0xe0588b);
  for (int i = 0; i < 8; ++i) {
    // Roots run from x = -52 to 53.
    const double x0 = -52 + i * 15;
    std::vector<Pt> arm;
    for (int k = 0; k <= 12; ++k) {
      const double t = k / 12.0;
      // Each arm drifts outwards by 0.6 of its root's x while falling from y = 10 to 95. Adding i
      // to the phase makes each arm wave differently; the first ends near x = -83.
      arm.push_back({x0 + (x0 * 0.6) * t + 10 * std::sin(t * 2 * kPi + i), 10 + 85 * t});
    }
    c.limb(arm, skin, 12);
  }
  // Drawn over the arms so that it hides the roots of the inner ones.
  c.shape(ellipse_points({0, -30}, 60, 55, 48), skin, kInk, kLine);
  eye_at(c, {-20, -30}, 11);
  eye_at(c, {20, -30}, 11);
  c.stroke({{-12, -5}, {0, 3}, {12, -5}}, kInk, 3);
  c.dot({-35, -60}, 6, lighter(skin, 0.4));
  c.dot({25, -65}, 5, lighter(skin, 0.4));
}

void bird(Crayon& c) {
  const Colour feathers = rgb(0x42a5f5);
  c.shape({{-40, 10}, {-90, -10}, {-85, 25}}, darker(feathers, 0.8), kInk, 4);
  c.ellipse({0, 10}, 50, 40, feathers, kInk, kLine);
  c.ellipse({40, -30}, 28, 26, feathers, kInk, kLine);
  c.shape({{64, -35}, {90, -26}, {64, -20}}, rgb(0xffb300), kInk, 3);
  c.dot({46, -36}, 4, kInk);
  // The wing lies wholly on the body, so it must follow it; the tail came first so that the body
  // covers its root.
  c.shape({{-20, 0}, {15, -5}, {0, 30}}, lighter(feathers, 0.3), kInk, 3);
  // The legs start at y = 48, about where the body's lower edge lies.
  c.line({-5, 48}, {-8, 70}, rgb(0xffb300), 4);
  c.line({15, 48}, {15, 70}, rgb(0xffb300), 4);
}

}  // namespace resgen::parts
