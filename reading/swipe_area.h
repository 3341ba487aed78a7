#pragma once
// A transparent area over the whole screen that takes the swipes of a reading screen.
// It lies beneath the pictures, which take no touches, so a swipe may start anywhere
// but on a control, and it still works when the background picture is missing.

#include <functional>
#include <memory>

#include "platform/node.h"
#include "shell/app.h"

namespace pondrix {

std::shared_ptr<px::Node> swipe_area(App& app, std::function<void()> on_left,
                                     std::function<void()> on_right);

}  // namespace pondrix
