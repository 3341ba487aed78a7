/*
 * Reduces alpha bytes to one flag a pixel when built, then answers point queries by scaling
 * fractions to a cell.
 */
#include "platform/alpha_mask.h"

#include <cmath>

namespace px {

AlphaMask::AlphaMask(int width, int height, const std::vector<uint8_t>& alpha)
    : width_(width), height_(height), shown_(alpha.size()) {
  for (size_t i = 0; i < alpha.size(); i++) shown_[i] = alpha[i] >= kShownAlpha;
}

bool AlphaMask::shown_at(float u, float v) const {
  // Put as a negated test so that NaN, which fails each comparison, is turned away before the
  // casts below.
  if (!(u >= 0 && u < 1 && v >= 0 && v < 1)) return false;
  const auto column = static_cast<size_t>(std::floor(u * static_cast<float>(width_)));
  const auto row = static_cast<size_t>(std::floor(v * static_cast<float>(height_)));
  const size_t at = row * static_cast<size_t>(width_) + column;
  return at < shown_.size() && shown_[at];
}

}  // namespace px
