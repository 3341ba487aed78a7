/*
 * Assembles the header from parts made elsewhere, giving the title, back button and toggle fixed
 * centres and inserting all of it into the caller's group. The bar goes in first, so that the
 * title and controls lie over it.
 */
#include "shell/screen_header.h"

#include "shell/sound_img.h"

namespace pondrix {
namespace {

constexpr px::Vec2 kBackButtonCentre{45, 40};
constexpr px::Vec2 kTitleCentre{(px::kContentWidth + 10) / 2, 40};  // the bar is 10 wider
constexpr px::Vec2 kSoundToggleCentre{px::kContentWidth - 55, 40};
constexpr float kSoundToggleScale = 0.85f;

std::shared_ptr<px::Text> title_text(App& app, const std::string& text) {
  px::TextStyle style;
  style.font = "helvetica neue";
  style.size = 45;
  style.color = {255, 255, 255, 255};
  style.mode = px::TextMode::embossed;
  auto title = app.platform.nodes().text(text, style);
  title->name = "title";
  return title;
}

void place(px::Group& view, const std::shared_ptr<px::Node>& node, px::Vec2 centre) {
  node->x = centre.x;
  node->y = centre.y;
  view.insert(node);
}

}  // namespace

ScreenHeader add_screen_header(App& app, px::Group& view, const std::string& title,
                               bool toggle_taps_connected) {
  // A missing bar picture gives null and is skipped; the other parts still get their places.
  if (auto bar = header_img(app)) view.insert(bar);
  // Building the toggle already resumes or pauses the music to match `sou`.
  ScreenHeader header{title_text(app, title), back_img23(app),
                      sound_toggle(app, toggle_taps_connected, kSoundToggleScale)};
  place(view, header.title, kTitleCentre);
  place(view, header.back, kBackButtonCentre);
  place(view, header.toggle, kSoundToggleCentre);
  return header;
}

}  // namespace pondrix
