#pragma once
// The bar across the bottom of the pondrix pager and the truth pages, with the back
// button, the sound toggle, the home button and the forward button centred on one line.
// The screens place the bar and its controls from their own table of centres and connect
// the buttons; the pager adds its like button between home and forward.

#include <memory>

#include "platform/nodes.h"
#include "shell/app.h"

namespace pondrix {

inline constexpr float kFooterTop = 924;
inline constexpr float kFooterCentreY = 974;

struct FooterLayout {
  const char* bar;  // the bar's picture
  float back_x, sound_x, home_x, forward_x;
};

// The truth interstitial and the truth page share one footer.
inline constexpr FooterLayout kTruthPagesFooter{"images/fott_back.png", 80, 282, 474, 666};

struct ReadingFooter {
  std::shared_ptr<px::Group> group;  // the bar and every control
  // The back and forward buttons act on release, the home button on a tap.
  std::shared_ptr<px::Button> back, home, forward;
};

ReadingFooter reading_footer(App& app, const FooterLayout& layout);

}  // namespace pondrix
