#pragma once

#include <string_view>

#include "tools/resgen/canvas.h"
#include "tools/resgen/motif.h"

namespace resgen {

struct CardText {
  std::string_view title;
  std::string_view subtitle;
  // A card that the screen writes no counts on (the contest) fills its band with this line and
  // a few crayons of its own.
  std::string_view band = {};
};

// A package's picture on the packages screen: title, drawings, and a calm darker band along the
// foot, where the screen writes the download and like counts in white.
void draw_package_card(Canvas& canvas, CardText text, Colour tint,
                       std::initializer_list<Motif> drawings);

}  // namespace resgen
