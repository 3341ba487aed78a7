#pragma once
// The scrolling list of a list screen: as wide as the screen, its top-left corner
// `top` below the screen's, with `space_below` of room after its last row.

#include <functional>
#include <memory>
#include <string>

#include "platform/nodes.h"
#include "shell/app.h"

namespace pondrix {

// Inserts the list into `view`, over what it holds already.
std::shared_ptr<px::ScrollView> add_screen_list(App& app, px::Group& view, float top, float height,
                                                float space_below);

// A clear area over a whole row (`row` in list units) that takes the row's tap. The
// row's strip picture lies over it and takes none, so a row whose picture is missing
// still opens on a tap anywhere in it. It goes into the list before the row's other parts.
std::shared_ptr<px::RectNode> make_row_tap_area(App& app, px::Box row, const std::string& name,
                                                std::function<void()> on_tap);
// The same, inserted into the list over what it holds.
std::shared_ptr<px::RectNode> add_row_tap_area(App& app, px::ScrollView& list, px::Box row,
                                               const std::string& name,
                                               std::function<void()> on_tap);

}  // namespace pondrix
