#include "app/flair.h"

namespace pondrix {

namespace {

std::shared_ptr<px::Button> continue_button(App& app, px::SceneScope& scene) {
  px::ButtonSpec spec;
  spec.normal.path = "conti_but.png";
  spec.w = 310;
  spec.h = 85;
  spec.label = "Continue";
  spec.label_style.size = 42;
  spec.label_style.color = {255, 255, 255, 255};
  auto button = app.platform.nodes().button(spec);
  button->name = "continue";
  button->anchorX = button->anchorY = 0;
  button->x = 234;
  button->y = 874;
  button->on_release = [&app, &scene] {
    scene.transitions().cancel_all();
    scene.timers().cancel_all();
    app.platform.scenes().go_to("index_menu2", px::Slide::from_right);
  };
  return button;
}

}  // namespace

void flair(App& app, px::SceneScope& scene) {
  auto background = app.platform.nodes().rect(px::kContentWidth, px::kContentHeight, px::Color{});
  background->name = "background";
  background->anchorX = background->anchorY = 0;
  scene.view().insert(background);
  scene.view().insert(continue_button(app, scene));
}

}  // namespace pondrix
