#pragma once
// Where the 768x1024 content area lies in a window or canvas of another shape: scaled by
// the smaller of the two ratios, so that it keeps its proportions, and centred, with bars
// of a calm backdrop colour on the two other sides. The picture and the touches go
// through the same fit: a touch lands where the picture shows, and one that begins on a
// bar lands nowhere.

#include <SDL.h>

#include "platform/geometry.h"

namespace px {

// The bars' colour; the browser's page has the same behind the canvas.
inline constexpr Color kBackdrop{38, 60, 66, 255};

struct ContentFit {
  // The content area in whole units of the output (pixels of the window or canvas).
  int x = 0, y = 0, w = 0, h = 0;

  // A point of the output in content units; outside 0..768 by 0..1024 on a bar.
  Vec2 to_content(float out_x, float out_y) const;
};

// The fit of the content area in an output of `out_w` by `out_h`.
ContentFit fit_content(int out_w, int out_h);

// Starts a frame on the renderer's window: the whole output in the backdrop colour, then
// the content area black, with the renderer set to draw content units into it.
void begin_fitted_frame(SDL_Renderer* renderer);

// After the frame is presented: the renderer back on the whole output. SDL renormalises
// a finger's position to the renderer's viewport as the event arrives, between frames;
// with the whole output there, fingers stay normalised to the window and go through the
// fit like the mouse (a finger on a bar would otherwise be moved onto the content's edge).
void end_fitted_frame(SDL_Renderer* renderer);

}  // namespace px
