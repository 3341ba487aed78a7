/*
 * Declares the drawing functions that draw_motif() picks from its table, together with the ink and
 * line width they share. The functions that take only a crayon draw in fixed design coordinates
 * and can go straight into that table. The ones ending in _at, and wave_line(), take a position
 * and size as well, so that several motifs can place the same piece.
 */
#pragma once

// The drawing of each motif, in a 200 by 200 design square centred on the origin (y downwards).
// draw_motif() scales that square into the box it is given.

#include "tools/resgen/crayon.h"

namespace resgen::parts {

inline constexpr Colour kInk = rgb(0x2b2b2b);
// Outline width in design square units, used for main bodies; small details pass thinner widths of
// their own.
inline constexpr double kLine = 5;

// animals
void zebra(Crayon& c);
void lion(Crayon& c);
void snake(Crayon& c);
void turtle(Crayon& c);
void rabbit(Crayon& c);
void kangaroo(Crayon& c);
void rhinoceros(Crayon& c);
void camel(Crayon& c);
void elephant(Crayon& c);
void giraffe(Crayon& c);
void hedgehog(Crayon& c);
void cat(Crayon& c);
void dog(Crayon& c);
void fish(Crayon& c);
void dinosaur(Crayon& c);
void butterfly(Crayon& c);
void octopus(Crayon& c);
void bird(Crayon& c);

// things
void sun(Crayon& c);
void moon(Crayon& c);
void star(Crayon& c);
void cloud(Crayon& c);
void rain(Crayon& c);
void rainbow(Crayon& c);
void flower(Crayon& c);
void tree(Crayon& c);
void house(Crayon& c);
void rocket(Crayon& c);
void boat(Crayon& c);
void heart(Crayon& c);
void crown(Crayon& c);
void balloon(Crayon& c);
void tv(Crayon& c);
void music_notes(Crayon& c);
void cake(Crayon& c);
void barcode(Crayon& c);
void paintbrush(Crayon& c);
void lollipop(Crayon& c);
void carrot(Crayon& c);
void ice_cream(Crayon& c);
void apple(Crayon& c);
void ball(Crayon& c);

// icons
void fly(Crayon& c);
void sound_waves(Crayon& c);
void bone(Crayon& c);
void leaf(Crayon& c);
void drop(Crayon& c);
void clock(Crayon& c);
void magnifier(Crayon& c);
void rock(Crayon& c);
void globe(Crayon& c);
void eye(Crayon& c);
void shield(Crayon& c);
void nose(Crayon& c);
void arrow(Crayon& c);
void ruler(Crayon& c);
void flag(Crayon& c);
void pride(Crayon& c);
void horn(Crayon& c);
void jelly_bean(Crayon& c);
void hand(Crayon& c);

// scenes
void sea(Crayon& c);
void waves(Crayon& c);
void sky(Crayon& c);
void night_sky(Crayon& c);
void moon_phases(Crayon& c);

// Pieces shared by several drawings.
void cloud_at(Crayon& c, Pt centre, double size, Colour colour);
void star_at(Crayon& c, Pt centre, double size, Colour colour);
// size is the distance from the centre to the ray tips; the disc itself has half that radius.
void sun_at(Crayon& c, Pt centre, double size);
// centre is the middle of the outer arc, so the whole crescent lies to its right.
void crescent_at(Crayon& c, Pt centre, double size, Colour colour);
void wave_line(Crayon& c, double y, double x0, double x1, Colour colour, double width);
void eye_at(Crayon& c, Pt centre, double size);

}  // namespace resgen::parts
