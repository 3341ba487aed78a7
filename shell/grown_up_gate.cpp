/*
 * Builds a panel over the scene and runs the caller's callback only after the right digits and a
 * full press. The handlers of the keys and buttons share one Gate, made anew for each opening: the
 * keys write `typed`, and the press starts a timer whose ticks widen a fill until `held_enough` is
 * set. The lift then compares `typed` with the task's sum. A pass, a wrong answer and the refusal
 * button all go through close(), which marks the gate as closing first, because its nodes stay in
 * the scene until a later timer removes them.
 */
#include "shell/grown_up_gate.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "shell/boxed_text_style.h"
#include "shell/grown_up_task.h"

namespace pondrix {
namespace {

constexpr px::Vec2 kPanelCentre{px::kContentWidth / 2, 520};
constexpr px::Size kPanel{640, 760};
constexpr float kTitleY = 200, kQuestionY = 268, kAnswerY = 332;
constexpr px::Size kKey{100, 70};
// Keys of 100 by 70 at these pitches leave gaps of 20 across and 10 down. The four rows are
// centred at 415, 495, 575 and 655, so the last ends at 690, above the hold button's top edge at
// 720.
constexpr float kKeyPitchX = 120, kFirstKeyY = 415, kKeyPitchY = 80;
constexpr px::Vec2 kHoldCentre{px::kContentWidth / 2, 760};
constexpr px::Size kHold{400, 80};
constexpr px::Vec2 kNoCentre{px::kContentWidth / 2, 855};
constexpr px::Size kNo{220, 56};
constexpr size_t kMostDigits = 2;  // every answer is below 50
// About thirty steps a second: each widens the fill by roughly 400 * 33 / 3000 = 4.4 units.
constexpr int64_t kHoldTickMs = 33;

constexpr px::Color kShade{0, 0, 0, 255};
constexpr float kShadeAlpha = 0.6f;
constexpr px::Color kPaper{255, 255, 255, 255};
constexpr px::Color kPurple{94, 53, 177, 255};
constexpr px::Color kWords{55, 71, 79, 255};
constexpr px::Color kKeyFace{225, 229, 242, 255};
constexpr px::Color kHoldFace{30, 136, 229, 255};
constexpr px::Color kHoldFilled{255, 255, 255, 110};
constexpr px::Color kNoFace{120, 144, 156, 255};

// What the gate's parts share while it is open; its nodes' handlers hold it, so it goes
// with them, and it reaches the nodes only while they are there.
struct Gate {
  Gate(App& a, px::SceneScope& s, std::function<void()> pass)
      : app(a), scene(s), on_pass(std::move(pass)) {}
  App& app;
  px::SceneScope& scene;
  std::function<void()> on_pass;
  GrownUpTask task;
  // At most kMostDigits digits, kept as text; empty is shown as "?".
  std::string typed;
  std::weak_ptr<px::Group> group;
  std::weak_ptr<px::Text> answer;
  std::weak_ptr<px::RectNode> hold_fill;
  // Set only while a press is being timed; empty again once it is full or broken off.
  std::optional<px::TimerId> hold_timer;
  int64_t hold_began = 0;
  bool held_enough = false;  // the hold's three seconds are over; the lift decides
  bool closing = false;
  std::optional<px::SoundId> voice;
};

using GateRef = std::shared_ptr<Gate>;

// The generator is made at the first opening and kept in the app, so later gates go on through its
// sequence; a new one each time would repeat a seed's first task.
GrownUpTask next_task(App& app) {
  if (!app.grown_up_tasks) app.grown_up_tasks.emplace(app.settings.gate_seed);
  return app.grown_up_tasks->next();
}

template <class NodePtr>
NodePtr placed(NodePtr node, const std::string& name, px::Vec2 at) {
  node->name = name;
  node->x = at.x;
  node->y = at.y;
  return node;
}

std::shared_ptr<px::Text> text_at(App& app, px::Group& group, const std::string& name,
                                  const std::string& text, const px::TextStyle& style,
                                  px::Vec2 at) {
  auto node = placed(app.platform.nodes().text(text, style), name, at);
  group.insert(node);
  return node;
}

// A face with its words on it; the face takes the touches.
std::shared_ptr<px::RectNode> key(App& app, px::Group& group, const std::string& name,
                                  const std::string& label, px::Vec2 at, px::Size size,
                                  px::Color face, px::Color ink) {
  // The words go in after the face and so lie over it. An empty label adds none, which lets the
  // hold button put its fill between the face and its words.
  auto rect = placed(app.platform.nodes().rect(size.w, size.h, face), name, at);
  group.insert(rect);
  if (!label.empty()) text_at(app, group, "", label, line_text_style("system bold", 34, ink), at);
  return rect;
}

void stop_timer(Gate& gate) {
  if (gate.hold_timer) gate.scene.timers().cancel(*gate.hold_timer);
  gate.hold_timer.reset();
}

// Back to an unpressed button: without clearing `held_enough`, a later short press could decide
// the gate. The typed digits stay.
void stop_hold(Gate& gate) {
  stop_timer(gate);
  gate.held_enough = false;
  if (auto fill = gate.hold_fill.lock()) fill->width = 0;
}

// The gate closes on a lift (a tap's, or the hold's), which must still meet the gate's
// shade, not what lies beneath: it goes after the frame's touches, with its timers.
void remove_after_the_touch(Gate& gate) {
  gate.scene.timers().after(0, [group = gate.group] {
    if (auto shown = group.lock()) shown->remove_self();
  });
}

// A second call does nothing. stop_hold cancels the hold's own timer alone, so the removal
// scheduled last still runs.
void close(Gate& gate) {
  if (gate.closing) return;
  gate.closing = true;
  gate.app.platform.scenes().panel_opened_or_closed();
  stop_hold(gate);
  if (gate.voice) gate.app.platform.audio().stop(*gate.voice);
  remove_after_the_touch(gate);
}

void show_typed(Gate& gate) {
  if (auto answer = gate.answer.lock())
    gate.app.platform.nodes().set_text(*answer, gate.typed.empty() ? "?" : gate.typed);
}

// The finger lifts from a whole hold: the right answer lets the parent through (in the
// lift, as a browser opens a page only from one), any other closes the gate.
void decide(const GateRef& gate) {
  // Compared as text: for 27 + 8 only "35" is right, and an empty or half-typed answer counts as
  // wrong.
  const bool right = gate->typed == std::to_string(gate->task.answer());
  close(*gate);
  if (right && gate->on_pass) gate->on_pass();
}

// The time comes from the clock, not from counting ticks, so late ticks do not lengthen the hold.
// After 1500 ms the fill is 400 * 1500 / 3000 = 200 wide; the minimum keeps it at 400 when a tick
// comes after the full time.
void tick_hold(const GateRef& gate) {
  const int64_t held = gate->app.platform.now_ms() - gate->hold_began;
  if (auto fill = gate->hold_fill.lock())
    fill->width = kHold.w * static_cast<float>(std::min(held, kGateHoldMs)) / kGateHoldMs;
  if (held < kGateHoldMs) return;
  // Only the timer stops here: stop_hold would empty the full bar and clear the flag that the lift
  // looks for.
  stop_timer(*gate);
  gate->held_enough = true;
}

// Only a finger kept down on the button for the whole hold counts: lifted before, taken off
// it before or cancelled, the hold starts again from nothing.
std::function<bool(const px::TouchEvent&)> hold_touch(const GateRef& gate,
                                                      const std::shared_ptr<px::RectNode>& hold) {
  // The button owns this handler, so a strong pointer to the button in it would keep both alive
  // for good.
  return [gate, weak = std::weak_ptr<px::RectNode>(hold)](const px::TouchEvent& e) {
    auto button = weak.lock();
    const bool on_it = button && button->world_bounds().contains(e.pos);
    switch (e.phase) {
      case px::TouchPhase::began:
        if (gate->closing) break;
        // Cancels a timer still running from an earlier press before its id is overwritten below;
        // otherwise nothing could stop it.
        stop_hold(*gate);
        gate->hold_began = gate->app.platform.now_ms();
        gate->hold_timer = gate->scene.timers().every(kHoldTickMs, [gate] { tick_hold(gate); });
        break;
      case px::TouchPhase::moved:
        // Once the hold is full, sliding off no longer undoes it; the lift decides wherever the
        // finger is.
        if (!on_it && !gate->held_enough) stop_hold(*gate);
        break;
      case px::TouchPhase::ended:
        if (gate->held_enough && !gate->closing) {
          decide(gate);
        } else {
          stop_hold(*gate);
        }
        break;
      case px::TouchPhase::cancelled:
        stop_hold(*gate);
        break;
    }
    return true;
  };
}

void add_keys(const GateRef& gate, px::Group& group) {
  App& app = gate->app;
  for (int digit = 0; digit <= 9; ++digit) {
    // 1 2 3 / 4 5 6 / 7 8 9 / clear 0
    const int place = digit == 0 ? 10 : digit - 1;
    // Column is place % 3 - 1 and row is place / 3: digit 5 has place 4, so the middle column at y
    // 495; digit 0 has place 10, so the middle column at y 655.
    const px::Vec2 at{kPanelCentre.x + kKeyPitchX * static_cast<float>(place % 3 - 1),
                      kFirstKeyY + kKeyPitchY * static_cast<float>(place / 3)};
    auto rect = key(app, group, "gate_key" + std::to_string(digit), std::to_string(digit), at, kKey,
                    kKeyFace, kPurple);
    rect->on_tap = [gate, digit] {
      // A third digit is ignored, not shifted in; a mistyped answer has to be cleared first.
      if (!gate->closing && gate->typed.size() < kMostDigits)
        gate->typed += static_cast<char>('0' + digit);
      show_typed(*gate);
      return true;
    };
  }
  // Place 9 of the same grid, left of the 0, which the loop above skips.
  const px::Vec2 clear_at{kPanelCentre.x - kKeyPitchX, kFirstKeyY + kKeyPitchY * 3};
  auto clear = key(app, group, "gate_erase", "Clear", clear_at, kKey, kKeyFace, kPurple);
  clear->on_tap = [gate] {
    gate->typed.clear();
    show_typed(*gate);
    return true;
  };
}

void add_hold_and_no(const GateRef& gate, px::Group& group) {
  App& app = gate->app;
  auto hold = key(app, group, "gate_hold", "", kHoldCentre, kHold, kHoldFace, kPaper);
  auto fill = placed(app.platform.nodes().rect(0, kHold.h, kHoldFilled), "gate_hold_fill",
                     {kHoldCentre.x - kHold.w / 2, kHoldCentre.y});
  // Anchored at its left edge, the fill grows rightwards from the button's left side as tick_hold
  // widens it.
  fill->anchorX = 0;
  group.insert(fill);
  text_at(app, group, "", "Hold for 3 seconds", line_text_style("system bold", 34, kPaper),
          kHoldCentre);
  gate->hold_fill = fill;
  hold->on_touch = hold_touch(gate, hold);

  auto no = key(app, group, "gate_no", "Not now", kNoCentre, kNo, kNoFace, kPaper);
  no->on_tap = [gate] {
    close(*gate);
    return true;
  };
}

// close() only stops the voice; its release waits for the scene's exit. The exit handler copies
// the sound's id, so it needs no Gate, which may be gone by then.
void say_ask_a_grown_up(const GateRef& gate) {
  px::Audio& audio = gate->app.platform.audio();
  const auto file = gate->app.platform.files().path(px::Root::resources, kAskAGrownUpVoice);
  gate->voice = audio.load(file.string(), kAskAGrownUpVoice, px::SoundMode::voice);
  audio.play(*gate->voice);
  gate->scene.on_exit([&audio, voice = *gate->voice] {
    audio.stop(voice);
    audio.release(voice);
  });
}

// Looks among the view's direct children by name. A closing gate still counts until its group is
// removed, so another cannot open in between, not even from `on_pass`.
bool gate_open(px::SceneScope& scene) {
  const auto& shown = scene.view().children();
  return std::any_of(shown.begin(), shown.end(), [](const auto& node) {
    return node->name == "grown_up_gate" && node->isVisible;
  });
}

}  // namespace

void open_grown_up_gate(App& app, px::SceneScope& scene, std::function<void()> on_pass) {
  // Checked before a task is drawn, so a refused opening uses none up.
  if (gate_open(scene)) return;
  auto gate = std::make_shared<Gate>(app, scene, std::move(on_pass));
  gate->task = next_task(app);
  px::NodeFactory& nodes = app.platform.nodes();
  auto group = nodes.group("grown_up_gate");
  gate->group = group;

  // Over the whole screen: nothing beneath takes a touch while the gate is open.
  auto shade = nodes.rect(px::kContentWidth, px::kContentHeight, kShade);
  shade->name = "gate_shade";
  shade->alpha = kShadeAlpha;
  shade->anchorX = shade->anchorY = 0;
  shade->on_touch = [](const px::TouchEvent&) { return true; };
  shade->on_tap = [] { return true; };
  group->insert(shade);
  group->insert(placed(nodes.rect(kPanel.w, kPanel.h, kPaper), "gate_panel", kPanelCentre));
  text_at(app, *group, "gate_title", "Ask a grown-up", line_text_style("Chalkduster", 48, kPurple),
          {kPanelCentre.x, kTitleY});
  text_at(app, *group, "gate_question",
          "Grown-ups: what is " + std::to_string(gate->task.first) + " + " +
              std::to_string(gate->task.second) + "?",
          line_text_style("helvetica neue", 34, kWords), {kPanelCentre.x, kQuestionY});
  gate->answer = text_at(app, *group, "gate_answer", "?",
                         line_text_style("system bold", 48, kPurple), {kPanelCentre.x, kAnswerY});
  add_keys(gate, *group);
  add_hold_and_no(gate, *group);
  // Inserted once fully built and after the screen's own nodes, so that the shade lies over them.
  scene.view().insert(group);
  app.platform.scenes().panel_opened_or_closed();
  say_ask_a_grown_up(gate);
}

}  // namespace pondrix
