#pragma once
// The read-aloud setting as the information page shows it: a round button near the top
// left corner (mirroring the home button at the top right) with the words "Read aloud"
// beside it. The button shows the setting; a tap on it or on the words flips it and
// stores the new choice.

#include <memory>

#include "platform/nodes.h"
#include "shell/app.h"

namespace pondrix {

inline constexpr const char* kReadAloudOnPicture = "images/read_aloud_on.png";
inline constexpr const char* kReadAloudOffPicture = "images/read_aloud_off.png";

std::shared_ptr<px::Group> read_aloud_toggle(App& app);

}  // namespace pondrix
