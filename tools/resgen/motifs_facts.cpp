// Icons drawn for one fact each, where no general picture says it.
#include <cmath>
#include <numbers>

#include "tools/resgen/motif_parts.h"

namespace resgen::parts {

namespace {

constexpr double kPi = std::numbers::pi;

void lion_face(Crayon& c, Pt at, double s) {
  const Colour fur = rgb(0xf2b33d);
  c.shape(star_points(at, s * 1.0, s * 0.74, 14), rgb(0xc0601a), kInk, 3);
  c.ellipse(at, s * 0.62, s * 0.58, fur, kInk, 3.5);
  c.dot({at.x - s * 0.2, at.y - s * 0.12}, s * 0.08, kInk);
  c.dot({at.x + s * 0.2, at.y - s * 0.12}, s * 0.08, kInk);
  c.shape({{at.x - s * 0.1, at.y + s * 0.08},
           {at.x + s * 0.1, at.y + s * 0.08},
           {at.x, at.y + s * 0.2}},
          rgb(0x6d3b1f), kInk, 2);
  c.stroke({{at.x - s * 0.16, at.y + s * 0.3},
            {at.x, at.y + s * 0.36},
            {at.x + s * 0.16, at.y + s * 0.3}},
           kInk, 2.5);
}

}  // namespace

// Lions live in groups: a pride of three faces, a big one with two cubs.
void pride(Crayon& c) {
  lion_face(c, {-52, 30}, 42);
  lion_face(c, {54, 34}, 38);
  lion_face(c, {0, -32}, 60);
}

// A rhino's horn is not bone: a solid horn of keratin whose rings show it keeps on growing.
void horn(Crayon& c) {
  const Colour keratin = rgb(0xb7a58a);
  const std::vector<Pt> outline = {{-60, 90}, {-40, 20}, {-10, -40}, {30, -92},
                                   {20, -30}, {45, 30},  {60, 90}};
  c.shape(outline, keratin, kInk, kLine);
  c.clip(outline);
  for (double y = 70; y > -80; y -= 24) {
    c.stroke({{-70, y}, {0, y - 10}, {70, y}}, darker(keratin, 0.75), 3);
  }
  c.unclip();
  c.limb({{82, 80}, {82, -50}}, rgb(0x43a047), 6);
  c.shape({{66, -40}, {82, -70}, {98, -40}}, rgb(0x43a047), kInk, 3);
}

// A newborn joey is as small as a jelly bean: the bean on a short ruler.
void jelly_bean(Crayon& c) {
  c.shape({{-90, 30}, {90, 30}, {90, 80}, {-90, 80}}, rgb(0xffe082), kInk, kLine);
  for (int i = 0; i < 12; ++i) {
    const double x = -78 + i * 14;
    c.line({x, 30}, {x, i % 2 == 0 ? 58.0 : 46.0}, kInk, 3);
  }
  std::vector<Pt> bean;
  for (int i = 0; i < 40; ++i) {
    const double t = 2 * kPi * i / 40;
    const double dent = 1 - 0.25 * std::pow(std::max(0.0, -std::sin(t)), 3);
    bean.push_back({34 * std::cos(t) * dent + 0,
                    -22 + 22 * std::sin(t) * (1 - 0.35 * std::cos(t) * std::cos(t))});
  }
  c.shape(bean, rgb(0xe91e63), kInk, 4);
  c.stroke({{-16, -34}, {-4, -38}}, with_alpha(kWhite, 0.8), 4);
}

// Like your fingernails: a hand with its nails drawn in.
void hand(Crayon& c) {
  const Colour skin = rgb(0xf1c8a5);
  const double fingers[4][2] = {{-45, -45}, {-15, -70}, {15, -72}, {45, -55}};
  for (const auto& f : fingers) {
    c.limb({{f[0] * 0.8, 10}, {f[0], f[1]}}, skin, 22, kInk);
    c.shape(rounded_rect_points({f[0] - 8, f[1] - 4, 16, 18}, 6), rgb(0xfff1f3), kInk, 2);
  }
  c.limb({{-50, 40}, {-85, 0}, {-90, -20}}, skin, 22, kInk);
  c.shape(rounded_rect_points({-70, -5, 130, 100}, 36), skin, kInk, kLine);
  c.stroke({{-30, 40}, {0, 48}, {30, 40}}, darker(skin, 0.8), 3);
}

}  // namespace resgen::parts
