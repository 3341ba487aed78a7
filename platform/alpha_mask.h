#pragma once
// Where a picture shows: which of its pixels are at least half opaque. A node that takes
// touches on what it shows and not on its clear parts (an answer cloud, not the corners
// of its box) asks its picture's mask where a point falls, so that what takes the touch
// and what is drawn come from the same pixels.

#include <cstdint>
#include <vector>

namespace px {

class AlphaMask {
 public:
  static constexpr uint8_t kShownAlpha = 128;

  // `alpha`: one value a pixel, row by row from the top-left corner.
  AlphaMask(int width, int height, const std::vector<uint8_t>& alpha);
  int width() const { return width_; }
  int height() const { return height_; }
  // Whether the pixel at (u, v), fractions of the picture's width and height from its
  // top-left corner, shows; nothing outside the picture does.
  bool shown_at(float u, float v) const;

 private:
  int width_, height_;
  std::vector<bool> shown_;
};

}  // namespace px
