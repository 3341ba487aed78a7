#include "shell/row_background_cycle.h"

#include <array>

namespace pondrix {

std::string_view row_background(int row) {
  static constexpr std::array<std::string_view, kRowBackgroundCount> cycle = {
      "index_option2/10.jpg", "index_option2/9.jpg", "index_option2/7.jpg",
      "index_option2/6.jpg",  "index_option2/5.jpg", "index_option2/4.jpg",
      "index_option2/3.jpg",  "index_option2/2.jpg", "index_option2/1.jpg",
  };
  // Rows count from 1; anything before the first row is taken as the first.
  const int position = row < 1 ? 0 : (row - 1) % kRowBackgroundCount;
  return cycle[static_cast<size_t>(position)];
}

}  // namespace pondrix
