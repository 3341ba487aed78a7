#pragma once
// Property transitions: a node's x, y, xScale, yScale and alpha move linearly from
// their values at the start to the target over a duration; the completion runs once,
// after the last step. A cancelled transition leaves the node where it is and never
// completes. A transition on a node that has been released, or taken out of its group,
// ends silently.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/frame_clock.h"
#include "platform/node.h"

namespace px {

struct Props {
  std::optional<float> x{}, y{}, xScale{}, yScale{},
      alpha{};  // initialised: Props{.alpha = 0} is warning-free
};

using TransitionId = uint64_t;

class Transitions {
 public:
  explicit Transitions(const FrameClock& clock) : clock_(clock) {}
  Transitions(const Transitions&) = delete;
  Transitions& operator=(const Transitions&) = delete;

  TransitionId to(const std::shared_ptr<Node>& node, Props target, int64_t ms,
                  std::function<void()> on_complete = {}, int64_t delay_ms = 0);
  void cancel(TransitionId id);
  void cancel_for(const Node* node);  // every transition running on that node
  void cancel_all();
  bool running(TransitionId id) const;
  size_t count() const { return entries_.size(); }

  // Moves every transition to the current time; completions run after the step, in
  // the order the transitions were started.
  void step();

 private:
  struct Entry {
    std::weak_ptr<Node> node;
    uint64_t removals = 0;  // the node's removal count when the transition began
    Props from, target;
    int64_t start = 0, duration = 0;
    bool started = false;
    bool done = false;  // reached the target; its completion is about to run
    std::function<void()> on_complete;
  };
  int64_t now() const { return clock_.now_ms(); }

  const FrameClock& clock_;
  TransitionId next_id_ = 1;
  std::map<TransitionId, Entry> entries_;
};

}  // namespace px
