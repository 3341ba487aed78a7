#pragma once
// The look of the labels the list rows carry: white text wrapped in a box, each line
// centred.

#include <string>

#include "platform/geometry.h"
#include "platform/text_style.h"

namespace pondrix {

px::TextStyle boxed_text_style(const std::string& font, float size, px::Size box);

}  // namespace pondrix
