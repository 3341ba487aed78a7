#pragma once
// Pictures made by the SDL tests themselves, and a 768x1024 software render target
// whose pixels can be read back.

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/backends/sdl/font_library.h"
#include "platform/backends/sdl/sdl_canvas.h"
#include "platform/backends/sdl/sdl_libraries.h"
#include "platform/geometry.h"

namespace px::test {

struct Band {
  SDL_Rect rect;
  Color color;
};

// A picture of `w` x `h`, black where no band covers it, written as PNG (or JPEG
// when the name ends in .jpg). Written beside and renamed over, as the app does.
inline void write_picture(const std::filesystem::path& file, int w, int h,
                          const std::vector<Band>& bands) {
  std::filesystem::create_directories(file.parent_path());
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 255));
  for (const Band& b : bands)
    SDL_FillRect(s, &b.rect, SDL_MapRGBA(s->format, b.color.r, b.color.g, b.color.b, b.color.a));
  std::string part = file.string() + ".part";
  if (file.extension() == ".jpg")
    IMG_SaveJPG(s, part.c_str(), 95);
  else
    IMG_SavePNG(s, part.c_str());
  SDL_FreeSurface(s);
  std::filesystem::rename(part, file);
}

inline void write_solid(const std::filesystem::path& file, int w, int h, Color c) {
  write_picture(file, w, h, {{{0, 0, w, h}, c}});
}

// Close enough for colours that went through scaling or JPEG.
inline bool near(Color a, Color b, int tolerance = 8) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

inline std::string describe(Color c) {
  return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

class RenderTarget {
 public:
  explicit RenderTarget(SdlCanvasOptions options = {})
      : surface_(SDL_CreateRGBSurfaceWithFormat(0, 768, 1024, 32, SDL_PIXELFORMAT_ARGB8888)),
        renderer_(SDL_CreateSoftwareRenderer(surface_)),
        canvas_(renderer_, fonts_, options) {}
  ~RenderTarget() {
    canvas_.drop_textures();
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  SdlCanvas& canvas() { return canvas_; }
  FontLibrary& fonts() { return fonts_; }

  // Starts a frame on a cleared (black) target.
  void begin(Color background = {0, 0, 0, 255}) {
    canvas_.begin_frame();
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, background.r, background.g, background.b, 255);
    SDL_RenderClear(renderer_);
  }
  void end() {
    SDL_RenderFlush(renderer_);
    canvas_.end_frame();
  }

  Color pixel(int x, int y) const {
    auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
    Uint32 v = reinterpret_cast<const Uint32*>(row)[x];
    Color c;
    SDL_GetRGBA(v, surface_->format, &c.r, &c.g, &c.b, &c.a);
    return c;
  }
  // Pixels in the rectangle that differ from `background`.
  int count_not(Color background, SDL_Rect r) const {
    int n = 0;
    for (int y = r.y; y < r.y + r.h; y++)
      for (int x = r.x; x < r.x + r.w; x++)
        if (!near(pixel(x, y), background, 2)) n++;
    return n;
  }

 private:
  SdlLibraries libraries_;
  FontLibrary fonts_;
  SDL_Surface* surface_;
  SDL_Renderer* renderer_;
  SdlCanvas canvas_;
};

}  // namespace px::test
