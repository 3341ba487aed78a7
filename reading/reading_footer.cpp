/*
 * Assembles the footer as one group: the bar first, so that the controls lie over it, then the
 * controls from left to right at the layout's centres. The group is returned without being put
 * into a view; the caller inserts it and connects the buttons through the returned pointers.
 */
#include "reading/reading_footer.h"

#include "shell/sound_img.h"

namespace pondrix {
namespace {

constexpr px::Size kBarSize{783, 100};
constexpr float kBarLeft = -10;  // wider than the screen, so no edge shows at either side
constexpr px::Size kArrowSize{80, 70};

std::shared_ptr<px::Button> forward_button(App& app) {
  px::ButtonSpec look;
  look.normal.path = "images/forward_ic6.png";
  look.pressed.path = "images/forward_ic_over.png";
  look.w = kArrowSize.w;
  look.h = kArrowSize.h;
  auto button = app.platform.nodes().button(look);
  button->name = "forward_button";
  return button;
}

// Leaves the anchors alone, so the position is the centre only for a control anchored at its
// middle.
void place(px::Group& footer, const std::shared_ptr<px::Node>& control, float centre_x) {
  control->x = centre_x;
  control->y = kFooterCentreY;
  footer.insert(control);
}

}  // namespace

ReadingFooter reading_footer(App& app, const FooterLayout& layout) {
  ReadingFooter footer;
  footer.group = app.platform.nodes().group("footer");
  // A missing bar picture leaves out just the bar; the controls are still placed.
  if (auto bar = app.platform.nodes().image(layout.bar, kBarSize.w, kBarSize.h)) {
    bar->name = "footer_bar";
    bar->anchorX = bar->anchorY = 0;
    bar->x = kBarLeft;
    bar->y = kFooterTop;
    footer.group->insert(bar);
  }
  footer.back = back_img23(app);
  place(*footer.group, footer.back, layout.back_x);
  place(*footer.group, sound_toggle(app, true), layout.sound_x);
  footer.home = home_img(app);
  place(*footer.group, footer.home, layout.home_x);
  footer.forward = forward_button(app);
  place(*footer.group, footer.forward, layout.forward_x);
  return footer;
}

}  // namespace pondrix
