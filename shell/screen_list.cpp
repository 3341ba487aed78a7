/*
 * Makes a list screen's scroll view and the transparent rectangles that catch taps on its rows;
 * make_row_tap_area leaves the insertion to its caller, add_row_tap_area does it at once.
 */
#include "shell/screen_list.h"

#include <utility>

namespace pondrix {

std::shared_ptr<px::ScrollView> add_screen_list(App& app, px::Group& view, float top, float height,
                                                float space_below) {
  auto list = app.platform.nodes().scroll_view(px::kContentWidth, height, space_below);
  list->name = "list";
  list->anchorX = list->anchorY = 0;
  list->y = top;
  view.insert(list);
  return list;
}

std::shared_ptr<px::RectNode> make_row_tap_area(App& app, px::Box row, const std::string& name,
                                                std::function<void()> on_tap) {
  auto area = app.platform.nodes().rect(row.w, row.h, px::Color{0, 0, 0, 0});
  area->name = name;
  // With the anchor at the corner, the row's x and y apply directly, without adding half its size.
  area->anchorX = area->anchorY = 0;
  area->x = row.x;
  area->y = row.y;
  // Called without a check, so `on_tap` must not be empty: an empty std::function throws when
  // called.
  area->on_tap = [on_tap = std::move(on_tap)] {
    on_tap();
    return true;
  };
  return area;
}

std::shared_ptr<px::RectNode> add_row_tap_area(App& app, px::ScrollView& list, px::Box row,
                                               const std::string& name,
                                               std::function<void()> on_tap) {
  auto area = make_row_tap_area(app, row, name, std::move(on_tap));
  list.content().insert(area);
  return area;
}

}  // namespace pondrix
