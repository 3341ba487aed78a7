#pragma once

#include <vector>

#include "tools/resgen/canvas.h"

namespace resgen {

// A vertical two-colour wash over the whole canvas.
void wash(Canvas& canvas, Colour top, Colour bottom);

// A sheet of drawing paper: a light wash with a crayon frame, the ground of every child's drawing.
void drawing_paper(Canvas& canvas, Box sheet, Colour paper, Colour frame);

// A few faint doodles scattered inside the box, so plain areas look drawn on; none touches a
// box of `keep_clear` (words, and what the screen draws over the picture).
void scatter_doodles(Canvas& canvas, Box area, int count, double alpha,
                     const std::vector<Box>& keep_clear = {});

}  // namespace resgen
