#pragma once
// Positions and sizes in content units: the 768x1024 logical screen, origin top-left,
// x to the right, y downwards.

#include <algorithm>
#include <cstdint>

namespace px {

inline constexpr float kContentWidth = 768.0f;
inline constexpr float kContentHeight = 1024.0f;

struct Vec2 {
  float x = 0, y = 0;
};

struct Size {
  float w = 0, h = 0;
};

struct Box {
  float x = 0, y = 0, w = 0, h = 0;  // top-left corner and extent
  bool contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
  float right() const { return x + w; }
  float bottom() const { return y + h; }
  Box intersect(const Box& o) const {
    float l = std::max(x, o.x), t = std::max(y, o.y);
    float r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
    return {l, t, std::max(0.0f, r - l), std::max(0.0f, b - t)};
  }
};

struct Color {
  uint8_t r = 255, g = 255, b = 255, a = 255;
};

// Scale then translate; the display list has no rotation.
struct Transform {
  float sx = 1, sy = 1, tx = 0, ty = 0;
  Vec2 apply(Vec2 p) const { return {p.x * sx + tx, p.y * sy + ty}; }
  Box apply(Box b) const {
    Vec2 a = apply(Vec2{b.x, b.y});
    return {a.x, a.y, b.w * sx, b.h * sy};
  }
  // this ∘ inner: first inner, then this.
  Transform then_inner(const Transform& inner) const {
    return {sx * inner.sx, sy * inner.sy, sx * inner.tx + tx, sy * inner.ty + ty};
  }
  Vec2 invert(Vec2 p) const { return {(p.x - tx) / sx, (p.y - ty) / sy}; }
};

}  // namespace px
