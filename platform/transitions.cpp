/*
 * Keeps running transitions in a map keyed by id: to() only records an entry, and step() reads the
 * clock, moves the nodes and retires entries. Nodes are held weakly, so an entry never keeps its
 * node alive. An entry leaves the map by completing, by a cancel, or when step() finds its node
 * gone or its removal count changed.
 */
#include "platform/transitions.h"

#include <algorithm>
#include <vector>

namespace px {

namespace {

using Field = std::optional<float> Props::*;
using NodeField = float Node::*;

// Start capture and interpolation in step() both walk this table, so a property without a row in
// it would be ignored.
struct Binding {
  Field prop;
  NodeField node;
};

constexpr Binding kBindings[] = {{&Props::x, &Node::x},
                                 {&Props::y, &Node::y},
                                 {&Props::xScale, &Node::xScale},
                                 {&Props::yScale, &Node::yScale},
                                 {&Props::alpha, &Node::alpha}};

}  // namespace

TransitionId Transitions::to(const std::shared_ptr<Node>& node, Props target, int64_t ms,
                             std::function<void()> on_complete, int64_t delay_ms) {
  TransitionId id = next_id_++;
  Entry e;
  // A null node still gets an id; the next step() drops the entry without completing it.
  e.node = node;
  e.removals = node ? node->removals() : 0;
  e.target = target;
  e.start = now() + std::max<int64_t>(delay_ms, 0);
  e.duration = std::max<int64_t>(ms, 0);
  e.on_complete = std::move(on_complete);
  entries_.emplace(id, std::move(e));
  return id;
}

void Transitions::cancel(TransitionId id) {
  entries_.erase(id);
}

void Transitions::cancel_for(const Node* node) {
  std::erase_if(entries_, [node](const auto& kv) {
    auto n = kv.second.node.lock();
    return !n || n.get() == node;
  });
}

void Transitions::cancel_all() {
  auto old = std::move(entries_);
  entries_.clear();
}

bool Transitions::running(TransitionId id) const {
  return entries_.count(id) > 0;
}

void Transitions::step() {
  std::vector<TransitionId> finished;
  for (auto it = entries_.begin(); it != entries_.end();) {
    Entry& e = it->second;
    // When a completion calls step() itself, entries finished by the outer call are still here,
    // awaiting their completions; they must not finish twice.
    if (e.done) {
      ++it;
      continue;
    }
    auto node = e.node.lock();
    // A node that was released or taken out of its group takes its transitions along.
    if (!node || node->removals() != e.removals) {
      it = entries_.erase(it);
      continue;
    }
    if (now() < e.start) {
      ++it;
      continue;
    }
    // Start values are read after the delay, but time counts from e.start: with start 100 and
    // duration 200, a first step at 150 already gives t = 0.25.
    if (!e.started) {
      for (const auto& b : kBindings)
        if (e.target.*b.prop) e.from.*b.prop = (*node).*b.node;
      e.started = true;
    }
    float t =
        e.duration > 0
            ? std::min(1.0f, static_cast<float>(now() - e.start) / static_cast<float>(e.duration))
            : 1.0f;
    for (const auto& b : kBindings)
      if (e.target.*b.prop) {
        float from = *(e.from.*b.prop), to = *(e.target.*b.prop);
        (*node).*b.node = t >= 1.0f ? to : from + (to - from) * t;
      }
    if (t >= 1.0f) {
      e.done = true;
      finished.push_back(it->first);
    }
    ++it;
  }
  // Completions run after the step, so they may start or cancel transitions freely; one
  // cancelled by an earlier completion does not complete.
  for (TransitionId id : finished) {
    auto it = entries_.find(id);
    if (it == entries_.end()) continue;
    // Moved out and erased before the call, so a completion that cancels everything does not
    // destroy the function being run.
    auto fn = std::move(it->second.on_complete);
    entries_.erase(it);
    if (fn) fn();
  }
}

}  // namespace px
