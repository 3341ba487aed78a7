#pragma once
// The screen chrome shared by several screens: header bar, back, home and information
// buttons, the sound toggle, the two answer-cloud tap areas and the answer sounds.
// Each maker returns a fresh node that the calling screen puts into its own group and
// connects; only the sound toggle carries behaviour of its own (the mute state).

#include <memory>

#include "platform/nodes.h"
#include "shell/app.h"

namespace pondrix {

// The header bar, content width plus 10 by 80, its top-left corner at the screen's.
// Null when its picture is missing, like every picture.
std::shared_ptr<px::Image> header_img(App& app);
// Buttons show their pressed picture while a finger is down on them; the screen places
// them and sets on_release.
std::shared_ptr<px::Button> back_img23(App& app);
std::shared_ptr<px::Button> home_img(App& app);
std::shared_ptr<px::Button> info_white(App& app);

// The sound toggle picture for the current `sou`, after applying it to the music:
// 1 resumes `sd1`, `sd2` and `tmr_sound`, anything else pauses them.
std::shared_ptr<px::Image> sound_img(App& app);

// A sound toggle as a screen shows it: a group (placed by the screen at the picture's
// centre) holding the current picture at `scale`. When `taps_connected`, a tap flips
// `sou` and puts the new state's picture in the old one's place, wired the same way.
// Hiding the group hides the toggle.
std::shared_ptr<px::Group> sound_toggle(App& app, bool taps_connected, float scale = 1.0f);

// The invisible (opacity 0.01) but tappable areas over the answer clouds of the pondrix
// pager, already placed over their clouds; the screen sets on_tap.
std::shared_ptr<px::Node> button_back_red(App& app);
std::shared_ptr<px::Node> button_back_blue(App& app);

// The answer sounds, loaded afresh and played once whatever the mute state: the
// claps ("no") whole on a free channel, the oh-oh ("yes") as a stream.
void ply_ans_sound_no(App& app);
void ply_ans_sound_yes(App& app);

}  // namespace pondrix
