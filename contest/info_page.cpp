#include "contest/info_page.h"

#include <memory>

#include "shell/sound_img.h"

namespace pondrix {

namespace {

constexpr px::Vec2 kHomeButtonCentre{px::kContentWidth - 55, 48};
// The line on the picture that names the web site.
constexpr px::Size kSiteZone{400, 40};
constexpr float kSiteZoneBottomAboveFloor = 130;
// Practically invisible, yet hit by taps.
constexpr float kSiteZoneAlpha = 0.01f;

void add_page(App& app, px::SceneScope& scene) {
  px::NodeFactory& nodes = app.platform.nodes();
  auto white = nodes.rect(px::kContentWidth, px::kContentHeight, px::Color{});
  white->name = "background";
  white->anchorX = white->anchorY = 0;
  scene.view().insert(white);
  if (auto picture = nodes.image("pdx-info.jpg", px::kContentWidth, px::kContentHeight)) {
    picture->name = "info_picture";
    picture->anchorX = picture->anchorY = 0;
    scene.view().insert(picture);
  }
}

void add_site_zone(App& app, px::SceneScope& scene) {
  auto zone = app.platform.nodes().rect(kSiteZone.w, kSiteZone.h, px::Color{});
  zone->name = "site_zone";
  zone->alpha = kSiteZoneAlpha;
  zone->anchorY = 1;
  zone->x = px::kContentWidth / 2;
  zone->y = px::kContentHeight - kSiteZoneBottomAboveFloor;
  zone->on_tap = [&app] {
    app.platform.native().open_url(app.settings.site_url);
    return true;
  };
  scene.view().insert(zone);
}

void add_home_button(App& app, px::SceneScope& scene) {
  auto home = home_img(app);
  home->x = kHomeButtonCentre.x;
  home->y = kHomeButtonCentre.y;
  home->on_release = [&app, &scene] {
    app.state.rem_sou = 0;
    scene.leave("index_menu2", px::Slide::from_left);
  };
  scene.view().insert(home);
}

}  // namespace

void info_page(App& app, px::SceneScope& scene) {
  app.platform.ads().hide_banner();
  app.state.rem_sou = 1;
  add_page(app, scene);
  add_site_zone(app, scene);
  add_home_button(app, scene);
}

}  // namespace pondrix
