#pragma once
// Decodes a PNG or JPEG to an SDL surface with SDL2_image, after its header has shown
// that it is one and that it keeps the picture bounds: a small file that declares a
// huge size is refused before any pixel is allocated. The app draws what this returns;
// the authoring tool publishes only what this decodes. Needs SDL2_image, no window.

#include <SDL_surface.h>

#include <memory>
#include <string>
#include <string_view>

namespace px {

struct SurfaceFree {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

struct DecodedPicture {
  SurfacePtr surface;   // null when refused
  std::string problem;  // why it was refused, e.g. "is 30000x30000; ..."; empty when decoded
};

DecodedPicture decode_picture(std::string_view bytes);

}  // namespace px
