#pragma once
// The display list's canvas on an SDL_Renderer, shared by the window and the headless
// backend. Pictures are loaded once into textures (kept until the file changes or the
// texture budget needs the room), split into tiles when they are larger than the
// renderer's largest texture. Text is rendered once per font, size, text and layout
// into a white texture and tinted when drawn. Everything is in content units; the
// window and browser backends fit the content area into their output (content_fit.h).

#include <SDL.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/backends/sdl/file_identity.h"
#include "platform/backends/sdl/font_library.h"
#include "platform/canvas.h"

namespace px {

struct SdlCanvasOptions {
  int max_texture_size = 0;  // largest texture side; 0 = the renderer's own limit
  // Room for one screen's pictures (a 768 x 5000 truth page alone is about 15 MiB) on a
  // phone; what the current frame draws is never given back, whatever the budget.
  size_t texture_budget_bytes = size_t{64} << 20;
};

class SdlCanvas : public Canvas {
 public:
  SdlCanvas(SDL_Renderer* renderer, FontLibrary& fonts, SdlCanvasOptions options = {});
  ~SdlCanvas() override;
  SdlCanvas(const SdlCanvas&) = delete;
  SdlCanvas& operator=(const SdlCanvas&) = delete;

  // Around every frame: begin resets the draw-call count and the clip; end gives back
  // textures not used this frame while the cache is over its budget.
  void begin_frame();
  void end_frame();
  int64_t draw_calls() const { return draw_calls_; }
  size_t texture_bytes() const { return texture_bytes_; }
  // Forgets every texture (the renderer lost them, or a test wants a cold cache).
  void drop_textures();

  void draw_image(const std::string& file, const Box& dest, float alpha) override;
  void fill_rect(const Box& dest, Color color, float alpha) override;
  void draw_text(const TextStyle& style, const std::string& text, const Box& box, float scale_x,
                 float scale_y, float alpha) override;
  void push_clip(const Box& box) override;
  void pop_clip() override;

 private:
  struct Tile {
    SDL_Texture* texture = nullptr;
    SDL_Rect part{};  // the part of the picture it holds
  };
  struct Picture {
    FileIdentity identity;
    int w = 0, h = 0;
    bool has_alpha = false;
    std::vector<Tile> tiles;  // empty when the file is not a readable picture
    size_t bytes = 0;
    uint64_t used_frame = 0, checked_frame = 0;
  };
  struct TextTexture {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    size_t bytes = 0;
    uint64_t used_frame = 0;
  };
  using TextKey = std::tuple<std::string, int, int, int, int, int, std::string>;

  Picture* picture(const std::string& file);
  void load_picture(const std::string& file, Picture& pic);
  TextTexture* text_texture(const TextStyle& style, const std::string& text);
  void free_picture(Picture& pic);
  void copy(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dest,
            SDL_RendererFlip flip);
  Box visible_area() const;
  void apply_clip();

  SDL_Renderer* renderer_;
  FontLibrary& fonts_;
  SdlCanvasOptions options_;
  int max_w_ = 0, max_h_ = 0;  // 0 = no limit
  std::map<std::string, Picture> pictures_;
  std::map<TextKey, TextTexture> texts_;
  std::vector<Box> clips_;
  size_t texture_bytes_ = 0;
  int64_t draw_calls_ = 0;
  uint64_t frame_ = 1;
};

}  // namespace px
