#pragma once
// The read-aloud setting as the information page shows it: a round button near the top
// left corner (mirroring the home button at the top right) with a picture beside it that
// says what it does without words: page after page, each reading itself aloud. With it on
// every reading page is read as it is shown; with it off a page is read when the child taps
// its "read to me" button. The button shows the setting; a tap on it or on the picture
// opens the grown-ups' gate, and a grown-up through it flips the setting and stores the
// new choice.

#include <memory>

#include "platform/nodes.h"
#include "platform/scene_manager.h"
#include "shell/app.h"

namespace pondrix {

inline constexpr const char* kReadAloudOnPicture = "images/read_aloud_on.png";
inline constexpr const char* kReadAloudOffPicture = "images/read_aloud_off.png";
inline constexpr const char* kReadAloudLabelPicture = "images/read_every_page.png";

std::shared_ptr<px::Group> read_aloud_toggle(App& app, px::SceneScope& scene);

}  // namespace pondrix
