#include "shell/screen_list.h"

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

}  // namespace pondrix
