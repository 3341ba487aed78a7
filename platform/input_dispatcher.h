#pragma once
// Delivers touches to the display list. A touch-down goes to the topmost visible node
// under the finger (inside its hit shape, if it has one) whose alpha is above 0 and that
// has a handler (taps are hit even at alpha 0.01); the node that claims `began` keeps the touch
// (touch focus) until it ends. A tap fires when the finger lifts within kTapSlop of where it went
// down, on the topmost tap-taking node under the down point that is still under the lift point. A
// vertical drag inside a ScrollView hands the touch to the view (the child gets
// `cancelled`); a drag that went sideways first never scrolls. Nodes taken out of the
// tree while a touch is under way are simply left out.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/node.h"
#include "platform/touch.h"

namespace px {

class InputDispatcher {
 public:
  static constexpr float kTapSlop = 12.0f;
  static constexpr float kScrollSlop = 10.0f;

  // `layers` are drawn bottom to top (scenes, then overlays); hit-testing runs from
  // the top layer down.
  void dispatch(const TouchEvent& event, const std::vector<Group*>& layers);
  void reset();  // drops the touch in progress (scene switch, alert opening)

  // The nodes under a point, topmost first, that would take a touch or a tap.
  static std::vector<std::shared_ptr<Node>> hit_test(Vec2 point, const std::vector<Group*>& layers);

 private:
  void begin(TouchEvent event, const std::vector<Group*>& layers);
  void move(TouchEvent event);
  void finish(TouchEvent event, const std::vector<Group*>& layers);

  std::weak_ptr<Node> focus_;
  std::vector<std::weak_ptr<Node>> tap_candidates_;
  Vec2 down_{};
  int64_t touch_id_ = 0;  // the finger followed; other fingers are ignored meanwhile
  bool active_ = false;
  bool scrolling_ = false;
  bool sideways_ = false;
  std::weak_ptr<Node> scroll_view_;
  float scroll_start_ = 0;
};

}  // namespace px
