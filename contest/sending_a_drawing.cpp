/*
 * Puts a modal panel over the scene: a dark shade that takes touches and taps, then the paper, the
 * texts and two buttons, all in one group. The group is filled before it enters the view, and the
 * scene manager is told after it has been inserted and again after it has been removed. The
 * group's name in the view is the only record that the panel is open.
 */
#include "contest/sending_a_drawing.h"

#include <algorithm>
#include <memory>
#include <string>

#include "shell/boxed_text_style.h"

namespace pondrix {
namespace {

constexpr px::Vec2 kPanelCentre{px::kContentWidth / 2, 512};
constexpr px::Size kPanel{660, 700};
// Heights are in scene coordinates, not relative to the panel, which spans 512 ± 350, or 162 to
// 862. The close button, 805 ± 38, ends at 843, so moving the panel means moving these too.
constexpr float kTitleY = 225;
constexpr px::Vec2 kStepsCentre{px::kContentWidth / 2, 430};
constexpr px::Size kSteps{580, 260};
constexpr float kAddressY = 615;
constexpr px::Size kButton{420, 76};
constexpr float kOpenY = 715, kCloseY = 805;

constexpr px::Color kPaper{255, 255, 255, 255};
constexpr px::Color kPurple{94, 53, 177, 255};
constexpr px::Color kWords{55, 71, 79, 255};
constexpr px::Color kTeal{31, 122, 140, 255};
constexpr px::Color kGrey{120, 144, 156, 255};

constexpr const char* kSteps1to3 =
    "1. Your child draws an answer to one of the open questions.\n"
    "2. Take a photo of the drawing.\n"
    "3. Open the contest page and send the photo, with the question it answers.";

template <class NodePtr>
NodePtr placed(px::Group& group, NodePtr node, const char* name, px::Vec2 at) {
  node->name = name;
  node->x = at.x;
  node->y = at.y;
  group.insert(node);
  return node;
}

// Returns the rectangle alone, for the caller to hang its tap on; the label is a sibling inserted
// after it, so it is drawn on top.
std::shared_ptr<px::RectNode> button(App& app, px::Group& group, const char* name,
                                     const char* label, float y, px::Color face) {
  const px::Vec2 at{px::kContentWidth / 2, y};
  auto rect = placed(group, app.platform.nodes().rect(kButton.w, kButton.h, face), name, at);
  auto text = app.platform.nodes().text(label, line_text_style("system bold", 32, kPaper));
  text->x = at.x;
  text->y = at.y;
  group.insert(text);
  return rect;
}

// Looks only at the view's direct children, so the name must match the one the group is created
// with. Closing removes the group, and the panel can then be opened again.
bool panel_open(px::SceneScope& scene) {
  const auto& shown = scene.view().children();
  return std::any_of(shown.begin(), shown.end(),
                     [](const auto& node) { return node->name == "sending_a_drawing"; });
}

}  // namespace

void show_sending_a_drawing(App& app, px::SceneScope& scene) {
  if (panel_open(scene)) return;
  px::NodeFactory& nodes = app.platform.nodes();
  auto group = nodes.group("sending_a_drawing");
  auto shade = nodes.rect(px::kContentWidth, px::kContentHeight, px::Color{0, 0, 0, 255});
  shade->name = "sending_shade";
  shade->alpha = 0.6f;
  shade->anchorX = shade->anchorY = 0;
  // The page beneath takes no touch while a parent reads.
  shade->on_touch = [](const px::TouchEvent&) { return true; };
  // Taps have a handler of their own; unless this one reports them handled, a tap beside the panel
  // could reach the contest picture and leave the page.
  shade->on_tap = [] { return true; };
  group->insert(shade);
  placed(*group, nodes.rect(kPanel.w, kPanel.h, kPaper), "sending_panel", kPanelCentre);
  placed(*group, nodes.text("How to send a drawing", line_text_style("Chalkduster", 44, kPurple)),
         "sending_title", {kPanelCentre.x, kTitleY});
  px::TextStyle steps = boxed_text_style("helvetica neue", 30, kSteps);
  steps.color = kWords;
  placed(*group, nodes.text(kSteps1to3, steps), "sending_steps", kStepsCentre);
  // With a width of 725, the scale below is 580 / 725 = 0.8 on both axes, which keeps the letters'
  // proportions.
  auto address = placed(
      *group, nodes.text(app.settings.contest_url, line_text_style("system bold", 28, kTeal)),
      "sending_address", {kPanelCentre.x, kAddressY});
  // A long address is shown smaller rather than past the panel's edges.
  if (address->width > kSteps.w) address->xScale = address->yScale = kSteps.w / address->width;

  auto open = button(app, *group, "sending_open", "Open the contest page", kOpenY, kTeal);
  open->on_tap = [&app] {
    app.platform.native().open_url(app.settings.contest_url);
    return true;
  };
  auto close = button(app, *group, "sending_close", "Close", kCloseY, kGrey);
  // The handler lives on a node inside the group, so a strong pointer here would make the group
  // own itself.
  close->on_tap = [&app, weak = std::weak_ptr<px::Group>(group)] {
    if (auto shown = weak.lock()) shown->remove_self();
    app.platform.scenes().panel_opened_or_closed();
    return true;
  };
  scene.view().insert(group);
  app.platform.scenes().panel_opened_or_closed();
}

}  // namespace pondrix
