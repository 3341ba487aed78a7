#pragma once

#include <cairo.h>

#include <string>
#include <string_view>

#include "tools/resgen/colour.h"
#include "tools/resgen/geometry.h"

namespace resgen {

// A child's hand for headings and answers, and a plain face for the facts, both from Debian font
// packages so every machine draws the same letters.
inline constexpr std::string_view kHandFont = "Cabin Sketch";
inline constexpr std::string_view kPlainFont = "Liberation Sans";

enum class Align { Left, Centre };
enum class VAlign { Top, Middle };

struct TextStyle {
  std::string_view family = kHandFont;
  double size = 40;
  Colour colour = kBlack;
  bool bold = false;
  Align align = Align::Centre;
  VAlign valign = VAlign::Middle;
  Colour halo = kNone;  // a border around each letter, so text stays legible on busy art
  double halo_width = 0;
  bool spoken = false;  // read aloud: the picture's narration gets the words and their boxes
};

// Wraps text into the box, shrinking the font step by step until it fits, and returns the height
// that the drawn lines take. Spoken text is one passage of the picture's narration.
double draw_text(cairo_t* cr, std::string_view text, Box box, const TextStyle& style);

}  // namespace resgen
