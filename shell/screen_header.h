#pragma once
// The header of the list screens: the header bar, the screen's title embossed over it,
// the back button at its left and the sound toggle near its right. The screen connects
// the back button and decides when the title and the toggle are shown.

#include <memory>
#include <string>

#include "platform/nodes.h"
#include "shell/app.h"

namespace pondrix {

struct ScreenHeader {
  std::shared_ptr<px::Text> title;
  std::shared_ptr<px::Button> back;
  std::shared_ptr<px::Group> toggle;
};

// Inserts the header into `view`, over what it holds already, and returns its parts,
// all shown. `toggle_taps_connected` as for sound_toggle.
ScreenHeader add_screen_header(App& app, px::Group& view, const std::string& title,
                               bool toggle_taps_connected);

}  // namespace pondrix
