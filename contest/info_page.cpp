#include "contest/info_page.h"

#include <memory>
#include <string>

#include "contest/read_aloud_toggle.h"
#include "shell/grown_up_gate.h"
#include "shell/sound_img.h"

namespace pondrix {

namespace {

constexpr px::Vec2 kHomeButtonCentre{px::kContentWidth - 55, 48};
// The line on the picture that names the web site.
constexpr px::Size kSiteZone{400, 40};
constexpr float kSiteZoneBottomAboveFloor = 130;
// Practically invisible, yet hit by taps.
constexpr float kSiteZoneAlpha = 0.01f;
// The address is written from the site setting onto the band that the picture leaves for it,
// shrinking until it fits the zone.
constexpr float kAddressSize = 30;
constexpr float kAddressSmallest = 12;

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
  // A web page leaves the app: a grown-up opens it.
  zone->on_tap = [&app, &scene] {
    open_grown_up_gate(app, scene,
                       [&app] { app.platform.native().open_url(app.settings.site_url); });
    return true;
  };
  scene.view().insert(zone);
}

px::TextStyle address_style(float size) {
  px::TextStyle style;
  style.font = "system bold";
  style.size = size;
  style.color = {255, 255, 255, 255};
  return style;
}

// Drops the last character (a whole UTF-8 sequence) of the text.
void drop_last(std::string& text) {
  while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
  if (!text.empty()) text.pop_back();
}

void add_address(App& app, px::SceneScope& scene) {
  px::NodeFactory& nodes = app.platform.nodes();
  const std::string& url = app.settings.site_url;
  float size = kAddressSize;
  auto address = nodes.text(url, address_style(size));
  while (address->width > kSiteZone.w && size > kAddressSmallest) {
    size -= 2;
    address = nodes.text(url, address_style(size));
  }
  // An address too long even in the smallest letters is cut and ends in an ellipsis.
  std::string shown = url;
  while (address->width > kSiteZone.w && !shown.empty()) {
    drop_last(shown);
    nodes.set_text(*address, shown + "\u2026");
  }
  address->name = "site_address";
  address->x = px::kContentWidth / 2;
  address->y = px::kContentHeight - kSiteZoneBottomAboveFloor - kSiteZone.h / 2;
  scene.view().insert(address);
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
  add_address(app, scene);
  add_site_zone(app, scene);
  add_home_button(app, scene);
  scene.view().insert(read_aloud_toggle(app, scene));
}

}  // namespace pondrix
