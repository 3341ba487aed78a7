#pragma once
// The "read to me" control of the reading pages: a small round button that reads the page
// from its first word, once a tap. Shown on every page that has a narration, whatever the
// reader's read-aloud setting, so that a child who cannot read can hear any page. It takes
// taps only, so a swipe that starts on it still moves the page.

#include <functional>
#include <memory>

#include "platform/nodes.h"
#include "shell/app.h"

namespace pondrix {

inline constexpr const char* kReplayPicture = "images/read_again.png";
inline constexpr px::Size kReplaySize{70, 62};

// Centred at `centre`, hidden until the screen shows it; null when its picture is missing.
std::shared_ptr<px::Image> replay_button(App& app, px::Vec2 centre, std::function<void()> on_tap);

}  // namespace pondrix
