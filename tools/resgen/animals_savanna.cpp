// The big animals of the grassland, drawn side on and facing right.
#include <cmath>
#include <numbers>

#include "tools/resgen/motif_parts.h"

namespace resgen::parts {

namespace {

// Larger y is lower on the page. Each leg leans 2 units to the right on its way down. Callers draw
// the legs first so that the body covers their tops.
void legs(Crayon& c, std::initializer_list<double> xs, double top, double bottom, Colour colour,
          double width) {
  for (double x : xs) c.limb({{x, top}, {x + 2, bottom}}, colour, width);
}

// The middle point hangs 0.6 * s below the corners: with s = 5 the mouth is 10 wide and 3 deep.
void smile(Crayon& c, Pt p, double s) {
  c.stroke({{p.x - s, p.y}, {p.x, p.y + s * 0.6}, {p.x + s, p.y}}, kInk, 3);
}

}  // namespace

void zebra(Crayon& c) {
  const Colour coat = rgb(0xfbfbfb);
  legs(c, {-48, -28, 18, 38}, 20, 85, coat, 10);
  // Hooves use the same x values as the legs above, plus the 2 units of lean; change both lists
  // together.
  for (double x : {-48.0, -28.0, 18.0, 38.0}) c.dot({x + 2, 86}, 7, kInk);
  c.limb({{-62, -5}, {-75, 30}}, kInk, 4);
  // Body and neck are kept as point lists because each serves twice, as the filled shape and as
  // the clip for its stripes.
  const auto body = ellipse_points({-8, 5}, 62, 34, 48);
  const auto neck = std::vector<Pt>{{22, -15}, {48, -62}, {68, -52}, {50, 10}};
  c.shape(body, coat, kInk, kLine);
  c.shape(neck, coat, kInk, kLine);
  const auto head = ellipse_points({70, -50}, 26, 15, 32, 0.6);
  c.shape(head, coat, kInk, kLine);
  c.clip(body);
  // Nine stripes, from x = -62 to 42. They run from y = -32 to 42, beyond the body's -29 to 39,
  // and the clip trims them to its curve.
  for (double x = -62; x < 50; x += 13) c.stroke({{x, -32}, {x + 6, 5}, {x + 1, 42}}, kInk, 6);
  // The body's clip has to end before the neck's begins, or the neck stripes would be confined to
  // the body.
  c.unclip();
  c.clip(neck);
  // Six slanted stripes, each 10 units higher at its right end, drawn wider than the neck and cut
  // to it.
  for (double y = -55; y < 10; y += 12) c.line({20, y + 10}, {70, y}, kInk, 5);
  c.unclip();
  // The mane follows the back edge of the neck and lies partly outside it, so it comes after the
  // clip is released.
  c.stroke({{44, -66}, {30, -40}, {22, -14}}, kInk, 7);
  c.shape({{58, -68}, {55, -85}, {66, -70}}, coat, kInk, 3);
  c.dot({72, -56}, 3.5, kInk);
  c.dot({86, -36}, 3, kInk);
  smile(c, {80, -40}, 5);
}

void lion(Crayon& c) {
  const Colour fur = rgb(0xf2b33d);
  legs(c, {-50, -30, 15, 35}, 20, 85, fur, 14);
  c.stroke({{-65, 0}, {-88, -20}, {-95, -45}}, darker(fur, 0.8), 5);
  c.ellipse({-95, -48}, 8, 8, rgb(0xb35c1e), kInk, 3);
  c.shape(ellipse_points({-12, 12}, 62, 32, 48), fur, kInk, kLine);
  // The mane shares the head's centre, and its 55 and 40 both exceed the head's radii of 34 and
  // 32, so a ragged rim stays visible all round.
  c.shape(star_points({45, -35}, 55, 40, 14), rgb(0xc0601a), kInk, 4);
  c.ellipse({45, -35}, 34, 32, fur, kInk, kLine);
  // Ears and eyes are mirrored about x = 45, the head's centre: the face looks at the viewer
  // although the body is side on.
  c.ellipse({28, -62}, 8, 8, fur, kInk, 3);
  c.ellipse({62, -62}, 8, 8, fur, kInk, 3);
  c.dot({35, -42}, 4, kInk);
  c.dot({55, -42}, 4, kInk);
  c.shape({{40, -30}, {50, -30}, {45, -24}}, rgb(0x6d3b1f), kInk, 2);
  c.ellipse({45, -12}, 11, 8, rgb(0xb71c1c), kInk, 3);
}

void kangaroo(Crayon& c) {
  const Colour fur = rgb(0xc98b4f);
  c.limb({{-30, 40}, {-80, 80}, {-100, 85}}, fur, 16);
  c.shape(ellipse_points({0, 10}, 38, 58, 40, -0.35), fur, kInk, kLine);
  c.shape(ellipse_points({-5, 55}, 32, 20, 30), fur, kInk, kLine);
  c.limb({{5, 70}, {45, 88}}, fur, 10);
  c.limb({{25, -5}, {45, 15}}, fur, 7);
  c.shape(ellipse_points({26, -52}, 24, 17, 32, 0.3), fur, kInk, kLine);
  c.shape({{8, -64}, {4, -92}, {18, -68}}, fur, kInk, 3);
  c.shape({{18, -66}, {20, -92}, {28, -66}}, fur, kInk, 3);
  c.dot({30, -56}, 3.5, kInk);
  c.dot({48, -46}, 3.5, kInk);
  // The pouch's edge; the small head drawn next ends at y = 23, just above the line's dip to 35.
  c.stroke({{-5, 20}, {18, 35}, {30, 20}}, darker(fur, 0.6), 4);
  c.ellipse({10, 14}, 10, 9, lighter(fur, 0.2), kInk, 3);
  c.dot({12, 12}, 2, kInk);
}

void rhinoceros(Crayon& c) {
  const Colour skin = rgb(0x9e9e9e);
  legs(c, {-55, -30, 15, 40}, 20, 85, skin, 20);
  c.stroke({{-72, 0}, {-85, 20}}, kInk, 4);
  c.shape(ellipse_points({-10, 5}, 68, 40, 48), skin, kInk, kLine);
  c.shape(ellipse_points({58, 5}, 34, 26, 36, 0.25), skin, kInk, kLine);
  // The front horn reaches y = -65, the one behind it only -42. Both come after the head so that
  // their bases overlap it.
  c.shape({{70, -12}, {92, -65}, {84, -8}}, rgb(0xe8dcc4), kInk, 4);
  c.shape({{55, -20}, {62, -42}, {66, -20}}, rgb(0xe8dcc4), kInk, 3);
  c.shape({{34, -20}, {30, -42}, {44, -24}}, skin, kInk, 3);
  c.dot({55, -2}, 3.5, kInk);
  smile(c, {78, 18}, 6);
  c.stroke({{-40, -20}, {-30, 0}}, darker(skin, 0.75), 3);
  c.stroke({{-5, -25}, {0, 0}}, darker(skin, 0.75), 3);
}

void camel(Crayon& c) {
  const Colour coat = rgb(0xd8a867);
  legs(c, {-45, -28, 12, 30}, 15, 90, coat, 10);
  c.ellipse({-15, -30}, 30, 28, coat, kInk, kLine);
  c.shape(ellipse_points({-10, 0}, 58, 28, 48), coat, kInk, kLine);
  // The hump was drawn before the body, whose outline therefore crosses it. Filling a plain
  // coat-coloured ellipse inside the body covers the inner half of that line and softens the seam.
  // The clip must repeat the body's numbers exactly.
  c.clip(ellipse_points({-10, 0}, 58, 28, 48));
  c.ellipse({-15, -25}, 28, 24, coat, kNone, 0);
  c.unclip();
  c.limb({{40, -5}, {62, -30}, {62, -62}}, coat, 16);
  c.shape(ellipse_points({75, -66}, 20, 12, 32, 0.2), coat, kInk, kLine);
  c.dot({74, -70}, 3.5, kInk);
  c.stroke({{-66, -5}, {-75, 25}}, kInk, 4);
  smile(c, {86, -60}, 4);
}

void elephant(Crayon& c) {
  const Colour skin = rgb(0x9fa8b3);
  legs(c, {-50, -25, 12, 35}, 25, 85, skin, 22);
  c.stroke({{-72, -5}, {-88, 25}}, kInk, 4);
  c.shape(ellipse_points({-15, 5}, 65, 45, 48), skin, kInk, kLine);
  // The trunk goes before the head, which then hides its root; the ear is laid over the head
  // afterwards.
  c.limb({{72, -10}, {92, 20}, {88, 60}, {100, 68}}, skin, 20);
  c.shape(ellipse_points({55, -22}, 34, 32, 36), skin, kInk, kLine);
  c.shape(ellipse_points({35, -15}, 26, 36, 36, -0.2), lighter(skin, 0.25), kInk, 4);
  c.shape({{72, 10}, {98, 18}, {74, 20}}, rgb(0xfff8e1), kInk, 3);
  c.dot({65, -32}, 4, kInk);
  c.stroke({{80, 25}, {88, 30}}, darker(skin, 0.7), 3);
}

void giraffe(Crayon& c) {
  const Colour coat = rgb(0xf4c542);
  const Colour patch = rgb(0xa0522d);
  legs(c, {-40, -25, 10, 25}, 35, 95, coat, 9);
  c.stroke({{-55, 25}, {-65, 50}}, kInk, 4);
  const auto body = ellipse_points({-15, 25}, 45, 24, 40);
  const auto neck = std::vector<Pt>{{5, 10}, {40, -80}, {55, -75}, {28, 25}};
  // Neck before body, so the body covers the neck's lower end.
  c.shape(neck, coat, kInk, kLine);
  c.shape(body, coat, kInk, kLine);
  c.clip(body);
  for (const Pt& p : {Pt{-40, 18}, Pt{-18, 35}, Pt{-5, 12}, Pt{15, 30}, Pt{-35, 40}}) {
    c.ellipse(p, 8, 6, patch, kNone, 0);
  }
  c.unclip();
  c.clip(neck);
  // The last patch, at (18, 18), straddles the neck's lower edge. The clip keeps only the part
  // within the neck, and it shows on top of the body already drawn there.
  for (const Pt& p : {Pt{22, -5}, Pt{32, -35}, Pt{42, -62}, Pt{18, 18}}) {
    c.ellipse(p, 6, 7, patch, kNone, 0);
  }
  c.unclip();
  c.shape(ellipse_points({58, -84}, 20, 11, 32, 0.35), coat, kInk, kLine);
  // The horns are the highest part, reaching y = -107.
  c.limb({{44, -92}, {42, -105}}, patch, 3);
  c.limb({{52, -94}, {52, -107}}, patch, 3);
  c.dot({58, -88}, 3, kInk);
  smile(c, {70, -78}, 4);
}

}  // namespace resgen::parts
