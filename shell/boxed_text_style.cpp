/*
 * Fills in text styles by value: one wraps white, centred lines to a box's width and height, the
 * other sets only font, size and colour and leaves wrapping and alignment at their defaults.
 */
#include "shell/boxed_text_style.h"

namespace pondrix {

px::TextStyle boxed_text_style(const std::string& font, float size, px::Size box) {
  px::TextStyle style;
  style.font = font;
  style.size = size;
  style.color = {255, 255, 255, 255};
  style.mode = px::TextMode::wrapped;
  style.align = px::TextAlign::center;
  style.wrap_width = box.w;
  style.wrap_height = box.h;
  return style;
}

px::TextStyle line_text_style(const std::string& font, float size, px::Color color) {
  px::TextStyle style;
  style.font = font;
  style.size = size;
  style.color = color;
  return style;
}

}  // namespace pondrix
