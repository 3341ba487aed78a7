/*
 * Builds a transparent rectangle from the top left corner and feeds its touches to one swipe
 * detector. The touch handler shares ownership of the detector, which keeps both callbacks alive
 * with it.
 */
#include "reading/swipe_area.h"

#include "platform/swipe_detector.h"

namespace pondrix {

std::shared_ptr<px::Node> swipe_area(App& app, std::function<void()> on_left,
                                     std::function<void()> on_right) {
  auto area =
      app.platform.nodes().rect(px::kContentWidth, px::kContentHeight, px::Color{0, 0, 0, 0});
  area->name = "swipe_area";
  area->anchorX = area->anchorY = 0;
  auto swipe = std::make_shared<px::SwipeDetector>();
  swipe->on_left = std::move(on_left);
  swipe->on_right = std::move(on_right);
  area->on_touch = [swipe](const px::TouchEvent& event) { return swipe->handle(event); };
  return area;
}

}  // namespace pondrix
