#pragma once
// Scenes by name. A switch is only recorded when asked for and carried out at one
// fixed point of the frame (apply_pending): the old screen's timers and transitions
// die at once, the new screen is built afresh and slides in over kSlideMs while the
// old picture slides out. Touches during a slide go to the incoming screen alone
// (but the second tap of a double tap, which the platform's DoubleTapGuard drops).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/frame_clock.h"
#include "platform/node.h"
#include "platform/timers.h"
#include "platform/transitions.h"

namespace px {

enum class Slide { none, from_left, from_right, from_top, from_bottom };

class SceneManager;
class SceneScope;

// A handle on a screen that outlives it. Replies and extractions may arrive after the
// reader has left the screen that asked for them; they still update the tables, but
// they leave the screen's nodes, the activity indicator and the scene switches alone
// unless the screen is still the one shown: its view is alive, it is the current
// screen's view, and the screen has not asked to leave.
class ShownScene {
 public:
  ShownScene(SceneManager& scenes, const SceneScope& scene);
  bool still_shown() const { return scope() != nullptr; }
  // The screen's scope while it is still shown, else null.
  SceneScope* scope() const;

 private:
  SceneManager* scenes_;
  std::weak_ptr<Group> view_;
};

// What lives and dies with one shown screen.
class SceneScope {
 public:
  SceneScope(std::string name, const FrameClock& clock, SceneManager& scenes);
  ~SceneScope();
  const std::string& name() const { return name_; }
  Group& view() { return *view_; }
  const std::shared_ptr<Group>& view_ptr() const { return view_; }
  Timers& timers() { return timers_; }
  Transitions& transitions() { return transitions_; }

  // The one way a screen switches away: it first stops every timer and transition it
  // still has running, so nothing of it acts once the next screen is asked for, and
  // from then on it no longer counts as shown.
  void leave(const std::string& next, Slide slide = Slide::none);
  bool left() const { return left_; }
  ShownScene shown() const;

  // Runs `fn` once when the screen ends: when it leaves, when another switch replaces it
  // (before the next screen is built) or when its scope goes. For what a screen started
  // outside its timers and transitions, such as a sound that must not outlive it.
  void on_exit(std::function<void()> fn);

  // How every screen ends, whichever way (leaving, replaced by a switch, its scope
  // going): the exit steps given so far run once, then its timers and transitions stop,
  // so that nothing of it acts afterwards.
  void stop();

 private:
  std::string name_;
  std::shared_ptr<Group> view_;
  Timers timers_;
  Transitions transitions_;
  SceneManager& scenes_;
  bool left_ = false;
  std::vector<std::function<void()>> exit_steps_;
};

using SceneBuilder = std::function<void(SceneScope&)>;

class SceneManager {
 public:
  static constexpr int64_t kSlideMs = 400;

  explicit SceneManager(const FrameClock& clock);
  ~SceneManager();

  void register_scene(const std::string& name, SceneBuilder builder);
  bool has_scene(const std::string& name) const;

  // Asks for a switch; the last request of a frame wins. A name with no builder
  // still switches, to an empty screen of that name, so the route can be followed
  // before the screen exists.
  void go_to(const std::string& name, Slide slide = Slide::none);

  // Carries out a pending switch; called by the loop at its fixed point.
  void apply_pending();
  // Moves a running slide on; called by the loop with the transitions.
  void step();

  const std::string& current_name() const;  // "" before the first switch
  std::optional<std::string> pending_name() const;
  SceneScope* current() { return current_.get(); }
  bool sliding() const;
  int64_t switch_count() const { return switches_; }
  // The switches carried out or asked for: it moves as soon as a screen asks to leave, and
  // when a panel opens or closes over the screen.
  int64_t screens_asked() const { return switches_ + panels_ + (pending_ ? 1 : 0); }
  // A panel that opens or closes over the current screen changes what lies under the
  // finger as a switch does, so the rest of a double tap that did it is dropped alike.
  void panel_opened_or_closed() { ++panels_; }

  // The group the loop draws: the outgoing picture (during a slide) and the current screen.
  Group& view() { return *root_; }
  // The group touches go to: the current screen only, as the outgoing picture's scope
  // has ended and nothing of it may run.
  Group& touch_view() { return current_ ? current_->view() : *root_; }
  // Runs `deliver` with the current screen held where its slide will end, so that a
  // touch during a slide reaches the control that rests under the finger, as it will
  // once the screen is in.
  void at_rest(const std::function<void()>& deliver);

 private:
  struct Request {
    std::string name;
    Slide slide;
  };
  const FrameClock& clock_;
  std::map<std::string, SceneBuilder> builders_;
  std::shared_ptr<Group> root_;
  std::unique_ptr<SceneScope> current_;
  std::shared_ptr<Group> outgoing_;
  std::optional<Request> pending_;
  Transitions slide_transitions_;
  int64_t switches_ = 0;
  int64_t panels_ = 0;
  std::string empty_;
};

}  // namespace px
