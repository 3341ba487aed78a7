#pragma once
// The scrolling list of a list screen: as wide as the screen, its top-left corner
// `top` below the screen's, with `space_below` of room after its last row.

#include <memory>

#include "shell/app.h"
#include "platform/nodes.h"

namespace pondrix {

// Inserts the list into `view`, over what it holds already.
std::shared_ptr<px::ScrollView> add_screen_list(App& app, px::Group& view, float top, float height,
                                                float space_below);

}  // namespace pondrix
