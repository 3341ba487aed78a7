#include "contest/pdx_contest_form.h"

#include <memory>

#include "contest/sending_a_drawing.h"
#include "shell/grown_up_gate.h"
#include "shell/sound_img.h"

namespace pondrix {

namespace {

// The picture leaves its top band bare for the page's two buttons.
constexpr px::Vec2 kHomeButtonCentre{px::kContentWidth - 55, 48};
constexpr px::Vec2 kGrownUpsCentre{150, 46};
constexpr px::Size kGrownUpsSize{270, 64};

// Without its picture the page still fills the screen, so it can always be left.
std::shared_ptr<px::Node> contest_picture(App& app) {
  std::shared_ptr<px::Node> picture =
      app.platform.nodes().image("images/pdxcontest.jpg", px::kContentWidth, px::kContentHeight);
  if (!picture) picture = app.platform.nodes().rect(px::kContentWidth, px::kContentHeight, {});
  picture->name = "contest_picture";
  picture->anchorX = picture->anchorY = 0;
  return picture;
}

// A button's lift is no tap on the picture beneath it.
void keep_its_taps(px::Button& button) {
  button.on_tap = [] { return true; };
}

void add_home_button(App& app, px::SceneScope& scene) {
  auto home = home_img(app);
  home->x = kHomeButtonCentre.x;
  home->y = kHomeButtonCentre.y;
  home->on_release = [&scene] { scene.leave("index_menu2", px::Slide::from_left); };
  keep_its_taps(*home);
  scene.view().insert(home);
}

// How to send a drawing, and the address to send it to, are for a parent: behind the gate.
void add_grown_ups_button(App& app, px::SceneScope& scene) {
  px::TextStyle label;
  label.font = "system bold";
  label.size = 30;
  px::ButtonSpec look;
  look.normal = {px::Root::resources, "images/grown_ups_but.png"};
  look.pressed = {px::Root::resources, "images/grown_ups_over.png"};
  look.w = kGrownUpsSize.w;
  look.h = kGrownUpsSize.h;
  look.label = "For grown-ups";
  look.label_style = label;
  auto button = app.platform.nodes().button(look);
  button->name = "contest_grown_ups";
  button->x = kGrownUpsCentre.x;
  button->y = kGrownUpsCentre.y;
  button->on_release = [&app, &scene] {
    open_grown_up_gate(app, scene, [&app, &scene] { show_sending_a_drawing(app, scene); });
  };
  keep_its_taps(*button);
  scene.view().insert(button);
}

}  // namespace

void pdx_contest_form(App& app, px::SceneScope& scene) {
  auto picture = contest_picture(app);
  picture->on_tap = [&scene] {
    scene.leave("web_view_load", px::Slide::from_right);
    return true;
  };
  scene.view().insert(picture);
  add_home_button(app, scene);
  add_grown_ups_button(app, scene);
}

}  // namespace pondrix
