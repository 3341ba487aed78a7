#include "contest/pdx_contest_form.h"

#include <memory>

namespace pondrix {

namespace {

// Without its picture the page still fills the screen, so it can always be left.
std::shared_ptr<px::Node> contest_picture(App& app) {
  std::shared_ptr<px::Node> picture =
      app.platform.nodes().image("images/pdxcontest.jpg", px::kContentWidth, px::kContentHeight);
  if (!picture) picture = app.platform.nodes().rect(px::kContentWidth, px::kContentHeight, {});
  picture->name = "contest_picture";
  picture->anchorX = picture->anchorY = 0;
  return picture;
}

}  // namespace

void pdx_contest_form(App& app, px::SceneScope& scene) {
  auto picture = contest_picture(app);
  picture->on_tap = [&scene] {
    scene.leave("web_view_load", px::Slide::from_right);
    return true;
  };
  scene.view().insert(picture);
}

}  // namespace pondrix
