#pragma once
// The grown-ups' gate, in front of everything that leaves the app (a web page) and of the
// settings a parent decides: a panel over the screen that says "Ask a grown-up" aloud, for a
// child who cannot read yet, and asks a sum (grown_up_task.h) to be typed on its keys and
// the answer held for three seconds, which a small child neither works out nor keeps a
// finger still for. The right answer held that long lets the parent through when the
// finger lifts; "Not now", or a wrong answer held, closes it and leaves the screen as the
// child had it.
//
// Node names, for tests and the driver's `tree`: "grown_up_gate" (the group),
// "gate_shade", "gate_panel", "gate_title", "gate_question", "gate_answer", the keys
// "gate_key0" to "gate_key9" and "gate_erase", "gate_hold" with its "gate_hold_fill", and
// "gate_no".

#include <functional>

#include "platform/scene_manager.h"
#include "shell/app.h"

namespace pondrix {

inline constexpr const char* kAskAGrownUpVoice = "sound/ask_a_grown_up.mp3";
inline constexpr int64_t kGateHoldMs = 3000;

// Opens the gate over the scene, with the next task; `on_pass` runs once the gate is passed,
// after it has closed. While one is open another is not opened.
void open_grown_up_gate(App& app, px::SceneScope& scene, std::function<void()> on_pass);

}  // namespace pondrix
