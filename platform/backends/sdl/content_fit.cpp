#include "platform/backends/sdl/content_fit.h"

#include <algorithm>
#include <cmath>

namespace px {

Vec2 ContentFit::to_content(float out_x, float out_y) const {
  if (w <= 0 || h <= 0) return {};
  return {(out_x - static_cast<float>(x)) * kContentWidth / static_cast<float>(w),
          (out_y - static_cast<float>(y)) * kContentHeight / static_cast<float>(h)};
}

ContentFit fit_content(int out_w, int out_h) {
  if (out_w <= 0 || out_h <= 0) return {};
  const float scale = std::min(static_cast<float>(out_w) / kContentWidth,
                               static_cast<float>(out_h) / kContentHeight);
  ContentFit fit;
  // The side that sets the scale is filled exactly; the other is rounded to a pixel.
  fit.w = std::min(out_w, static_cast<int>(std::lround(kContentWidth * scale)));
  fit.h = std::min(out_h, static_cast<int>(std::lround(kContentHeight * scale)));
  fit.x = (out_w - fit.w) / 2;
  fit.y = (out_h - fit.h) / 2;
  return fit;
}

void begin_fitted_frame(SDL_Renderer* renderer) {
  int out_w = 0, out_h = 0;
  SDL_GetRendererOutputSize(renderer, &out_w, &out_h);
  const ContentFit fit = fit_content(out_w, out_h);
  // The viewport is given in output pixels while the scale is 1; the scale set after it
  // maps content units into the viewport.
  SDL_RenderSetScale(renderer, 1, 1);
  SDL_RenderSetViewport(renderer, nullptr);
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer, kBackdrop.r, kBackdrop.g, kBackdrop.b, kBackdrop.a);
  SDL_RenderClear(renderer);  // the whole output, whatever the viewport
  if (fit.w <= 0 || fit.h <= 0) return;
  const SDL_Rect area{fit.x, fit.y, fit.w, fit.h};
  SDL_RenderSetViewport(renderer, &area);
  SDL_RenderSetScale(renderer, static_cast<float>(fit.w) / kContentWidth,
                     static_cast<float>(fit.h) / kContentHeight);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  const SDL_FRect content{0, 0, kContentWidth, kContentHeight};
  SDL_RenderFillRectF(renderer, &content);
}

void end_fitted_frame(SDL_Renderer* renderer) {
  SDL_RenderSetScale(renderer, 1, 1);
  SDL_RenderSetViewport(renderer, nullptr);
}

}  // namespace px
