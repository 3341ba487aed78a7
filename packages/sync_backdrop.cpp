/*
 * Makes the backdrop at full content size, anchored at its corner so that it covers the content
 * area from the origin; the caller inserts it.
 */
#include "packages/sync_backdrop.h"

namespace pondrix {

std::shared_ptr<px::Image> sync_backdrop(App& app) {
  auto backdrop =
      app.platform.nodes().image("tmp back/synck_bg.jpg", px::kContentWidth, px::kContentHeight);
  if (!backdrop) return nullptr;
  backdrop->name = "sync_backdrop";
  backdrop->anchorX = backdrop->anchorY = 0;
  return backdrop;
}

}  // namespace pondrix
