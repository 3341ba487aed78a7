#pragma once

#include "tools/picture_encoding/error_bound.h"
#include "tools/picture_encoding/quantize.h"

namespace resgen {

// Rewrites the palette indices of the picture so that deflate finds long
// repeats, changing no pixel by more than the bound allows as the picture is drawn.
// Crayon hatching is a fresh wobbly line every few pixels: exactly, no row repeats the one
// above, but within a few steps of a channel most stretches repeat a stretch nearby, one or a
// few rows up and a little to the side. Each stretch that does becomes a copy of it.
void loosen_for_deflate(PalettedImage& image, const ErrorBound& bound);

}  // namespace resgen
