#pragma once

#include <string>

#include "platform/geometry.h"

namespace px {

enum class TextMode { single_line, embossed, wrapped };
enum class TextAlign { left, center, right };

struct TextStyle {
  std::string font = "helvetica neue";  // a name of the font map (platform/backends/sdl/font_map.h)
  float size = 24;
  Color color{255, 255, 255, 255};
  TextMode mode = TextMode::single_line;
  TextAlign align = TextAlign::center;
  float wrap_width = 0;   // wrapped mode: the box the lines break in
  float wrap_height = 0;  // wrapped mode: 0 = as high as the lines need
};

}  // namespace px
