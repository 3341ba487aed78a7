#pragma once
// The full-screen picture shown, with the activity indicator, while a screen waits for
// the content service.

#include <memory>

#include "platform/nodes.h"
#include "shell/app.h"

namespace pondrix {

// Null when the picture is missing, like every picture.
std::shared_ptr<px::Image> sync_backdrop(App& app);

}  // namespace pondrix
