#pragma once
// What the display list draws on. The backends implement it on SDL_Renderer; the
// frame benchmark and tests count its calls.

#include <memory>
#include <string>

#include "platform/alpha_mask.h"
#include "platform/geometry.h"
#include "platform/text_style.h"

namespace px {

class Canvas {
 public:
  virtual ~Canvas() = default;
  // `file` is the full path of the picture on disk. Pictures taller than the largest
  // texture are drawn in tiles by the implementation.
  virtual void draw_image(const std::string& file, const Box& dest, float alpha) = 0;
  virtual void fill_rect(const Box& dest, Color color, float alpha) = 0;
  // `box` is the node's box in screen units; the text is laid out inside it as the
  // style says (single line, embossed, wrapped), scaled by scale_x/scale_y.
  virtual void draw_text(const TextStyle& style, const std::string& text, const Box& box,
                         float scale_x, float scale_y, float alpha) = 0;
  virtual void push_clip(const Box& box) = 0;
  virtual void pop_clip() = 0;
};

// Sizes the display list needs before anything is drawn, and where pictures show for
// the nodes that take touches only there.
class Metrics {
 public:
  virtual ~Metrics() = default;
  // Pixel size of a picture file; nothing when it is missing or not a picture.
  virtual bool image_size(const std::string& file, Size& out) = 0;
  // Which pixels of a picture file show, decoded as the canvas decodes it; null when it
  // is missing, not a picture the canvas draws, or not at hand yet.
  virtual std::shared_ptr<const AlphaMask> image_alpha(const std::string& file) = 0;
  // Size of one line of text, or of the wrapped lines within style.wrap_width.
  virtual Size measure_text(const TextStyle& style, const std::string& text) = 0;
};

}  // namespace px
