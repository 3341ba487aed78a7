#pragma once

#include <cstdint>

#include "platform/geometry.h"

namespace px {

enum class TouchPhase { began, moved, ended, cancelled };

struct TouchEvent {
  TouchPhase phase = TouchPhase::began;
  Vec2 pos;    // content units
  Vec2 start;  // where the touch went down
  int64_t id = 0;
};

}  // namespace px
