#pragma once
// The nine row backgrounds that lists of questions use in turn. There is no picture 8
// in the cycle: after "index_option2/9.jpg" comes "index_option2/7.jpg".

#include <string_view>

namespace pondrix {

inline constexpr int kRowBackgroundCount = 9;

// The background of list row `row` (from 1): row 10 starts the cycle again.
std::string_view row_background(int row);

}  // namespace pondrix
