#include "platform/key_commands.h"

#include <memory>
#include <string>

namespace px {

namespace {

// The names the screen chrome gives its controls and the reading screens their swipe area.
constexpr const char* kSwipeArea = "swipe_area";
constexpr const char* kBackButton = "back_img23";
constexpr const char* kHomeButton = "home_img";
constexpr const char* kSoundToggle = "sound_img";

// Far enough past the swipe threshold either way.
constexpr float kKeySwipe = 100.0f;

bool takes_touches(const Node& node) {
  return (node.on_touch || node.on_tap) && node.world_visible() && node.world_alpha() > 0;
}

// The topmost node of that name that takes touches: the last one in drawing order.
std::shared_ptr<Node> find_control(const Node& node, const std::string& name) {
  std::shared_ptr<Node> found;
  if (const auto* children = node.child_list()) {
    for (const auto& child : *children) {
      if (child->name == name && takes_touches(*child)) found = child;
      if (auto inner = find_control(*child, name)) found = inner;
    }
  }
  return found;
}

void swipe(Group& view, float distance) {
  auto area = find_control(view, kSwipeArea);
  if (!area || !area->on_touch) return;
  const Box box = area->world_bounds();
  const Vec2 from{box.x + box.w / 2, box.y + box.h / 2};
  const Vec2 to{from.x + distance, from.y};
  // Held by value: the handler may switch the scene and drop the area.
  auto handler = area->on_touch;
  handler(TouchEvent{TouchPhase::began, from, from, kKeyTouchId});
  handler(TouchEvent{TouchPhase::ended, to, from, kKeyTouchId});
}

void tap(Group& view, const char* name, std::deque<TouchEvent>& touches) {
  auto control = find_control(view, name);
  if (!control) return;
  const Box box = control->world_bounds();
  const Vec2 at{box.x + box.w / 2, box.y + box.h / 2};
  touches.push_back(TouchEvent{TouchPhase::began, at, at, kKeyTouchId});
  touches.push_back(TouchEvent{TouchPhase::ended, at, at, kKeyTouchId});
}

}  // namespace

void apply_key(KeyCommand command, Group& view, std::deque<TouchEvent>& touches) {
  switch (command) {
    case KeyCommand::swipe_left:
      swipe(view, -kKeySwipe);
      break;
    case KeyCommand::swipe_right:
      swipe(view, kKeySwipe);
      break;
    case KeyCommand::back:
      tap(view, kBackButton, touches);
      break;
    case KeyCommand::home:
      tap(view, kHomeButton, touches);
      break;
    case KeyCommand::sound:
      tap(view, kSoundToggle, touches);
      break;
  }
}

}  // namespace px
