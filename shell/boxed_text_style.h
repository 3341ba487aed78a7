#pragma once
// The looks of the shared pieces' words: the labels the list rows carry, white text wrapped
// in a box with each line centred, and a single line of a font, size and colour.

#include <string>

#include "platform/geometry.h"
#include "platform/text_style.h"

namespace pondrix {

px::TextStyle boxed_text_style(const std::string& font, float size, px::Size box);
px::TextStyle line_text_style(const std::string& font, float size, px::Color color);

}  // namespace pondrix
