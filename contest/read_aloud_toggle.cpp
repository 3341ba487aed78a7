/*
 * Builds a group of a label picture and a button, whose tap handlers share one Toggle. A tap only
 * opens the gate; the gate's callback stores the opposite of the stored setting and then swaps the
 * button for one drawn from what the files now say.
 */
#include "contest/read_aloud_toggle.h"

#include "shell/grown_up_gate.h"
#include "shell/read_aloud.h"

namespace pondrix {
namespace {

// The picture's plain band above the title: the home button sits at x 713, y 48.
constexpr px::Vec2 kButtonCentre{55, 48};
constexpr px::Size kButtonSize{90, 80};
constexpr float kLabelLeft = 108;
constexpr px::Size kLabelSize{230, 80};

// The links to nodes are weak because the tap handlers on those nodes own this struct; owning
// links back would keep the group alive in a cycle.
struct Toggle {
  App& app;
  px::SceneScope& scene;
  std::weak_ptr<px::Group> group;
  std::weak_ptr<px::Image> button;
};

std::function<bool()> flip(const std::shared_ptr<Toggle>& toggle);

void show_button(const std::shared_ptr<Toggle>& toggle) {
  // The group may be gone when the gate calls back; the setting is stored by then, and only the
  // redraw is skipped.
  auto group = toggle->group.lock();
  if (!group) return;
  if (auto old = toggle->button.lock()) old->remove_self();
  const bool on = read_aloud_on(toggle->app.platform.files());
  auto button = toggle->app.platform.nodes().image(on ? kReadAloudOnPicture : kReadAloudOffPicture,
                                                   kButtonSize.w, kButtonSize.h);
  if (!button) return;
  button->name = "read_aloud_toggle";
  button->x = kButtonCentre.x;
  button->y = kButtonCentre.y;
  button->on_tap = flip(toggle);
  group->insert(button);
  toggle->button = button;
}

// A parent's setting: it changes only through the grown-ups' gate.
std::function<bool()> flip(const std::shared_ptr<Toggle>& toggle) {
  return [toggle] {
    open_grown_up_gate(toggle->app, toggle->scene, [toggle] {
      px::Files& files = toggle->app.platform.files();
      // Reads the setting when the gate lets the grown-up through, not when the tap came.
      set_read_aloud(files, !read_aloud_on(files));
      show_button(toggle);
    });
    return true;
  };
}

}  // namespace

std::shared_ptr<px::Group> read_aloud_toggle(App& app, px::SceneScope& scene) {
  auto group = app.platform.nodes().group("read_aloud_setting");
  auto toggle = std::make_shared<Toggle>(Toggle{app, scene, group, {}});
  if (auto label = app.platform.nodes().image(kReadAloudLabelPicture, kLabelSize.w, kLabelSize.h)) {
    label->name = "read_aloud_label";
    label->anchorX = 0;
    label->x = kLabelLeft;
    label->y = kButtonCentre.y;
    label->on_tap = flip(toggle);
    group->insert(label);
  }
  show_button(toggle);
  return group;
}

}  // namespace pondrix
