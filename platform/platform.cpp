/*
 * Drives the app one frame at a time over the parts it owns. Input waits in two queues until a
 * frame hands it to the current screen; callbacks run by that input, by completions or by timers
 * may ask for another screen, which replaces the old one only near the frame's end. The clock
 * moves first, so the whole frame shares one time.
 */
#include "platform/platform.h"

#include <algorithm>
#include <vector>

namespace px {

Platform::Platform(PlatformConfig config, Metrics& metrics, Audio& audio)
    : files_(std::make_unique<Files>(config.roots)),
      metrics_(metrics),
      audio_(audio),
      nodes_(*files_, metrics_),
      app_timers_(clock_),
      scenes_(clock_),
      native_(nodes_),
      http_(config.roots.temporary.string(), clock_, config.http),
      zip_(config.zip) {}

Platform::~Platform() = default;

void Platform::frame(int64_t now_ms, Canvas* canvas) {
  clock_.advance_to(now_ms);
  deliver_touches();
  deliver_keys();
  http_.pump();
  zip_.pump();
  work_.pump();
  app_timers_.fire_due();
  if (SceneScope* scene = scenes_.current()) scene->timers().fire_due();
  if (SceneScope* scene = scenes_.current()) scene->transitions().step();
  scenes_.step();
  native_.step(clock_.now_ms());
  // The old screen's scope is destroyed in here, after its timer and touch callbacks have
  // returned; the new screen is drawn in this same frame.
  scenes_.apply_pending();
  if (canvas) render(*canvas);
}

void Platform::deliver_touches() {
  // Emptying the queue first means a touch queued during delivery waits for the next frame and
  // cannot disturb this loop.
  std::deque<TouchEvent> events;
  events.swap(touches_);
  for (const TouchEvent& queued : events) {
    for (const TouchEvent& event :
         double_taps_.pass(queued, clock_.now_ms(), scenes_.screens_asked()))
      deliver_touch(event);
  }
}

void Platform::deliver_touch(const TouchEvent& event) {
  bool alert = native_.open_alert() != nullptr;
  // A touch begun before an alert or a switch must not carry on into what replaced its target.
  if (alert != touch_alert_ || scenes_.switch_count() != touch_switches_) {
    input_.reset();
    touch_alert_ = alert;
    touch_switches_ = scenes_.switch_count();
  }
  // An open alert is modal: only the overlay it lives in gets touches.
  std::vector<Group*> layers;
  if (!alert) layers.push_back(&scenes_.touch_view());
  layers.push_back(&native_.overlay());
  scenes_.at_rest([&] { input_.dispatch(event, layers); });
}

void Platform::deliver_keys() {
  std::deque<KeyCommand> commands;
  // Taken out before the alert test, so keys pressed under an alert are dropped, not replayed once
  // it closes.
  commands.swap(keys_);
  // An open alert is modal, and the keys stand for touches on the screen beneath it.
  if (native_.open_alert() != nullptr) return;
  for (KeyCommand command : commands) {
    double_taps_.forget_tap();
    scenes_.at_rest([&] { apply_key(command, scenes_.touch_view(), touches_); });
  }
}

void Platform::render(Canvas& canvas) {
  scenes_.view().draw(canvas, Transform{}, 1.0f);
  native_.overlay().draw(canvas, Transform{}, 1.0f);
}

bool Platform::busy() const {
  // Waiting timers do not count, so a repeating one cannot keep this true.
  return http_.in_flight() > 0 || zip_.in_flight() > 0 || work_.in_flight() > 0 ||
         scenes_.sliding() || scenes_.pending_name().has_value();
}

}  // namespace px
