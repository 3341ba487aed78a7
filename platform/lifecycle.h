/*
 * Calls the registered listeners synchronously, in the order they were added; a listener must not
 * add another while emit is running.
 */
#pragma once

#include <functional>
#include <vector>

namespace px {

enum class LifecycleEvent { start, exit, suspend, resume };

class Lifecycle {
 public:
  void add_listener(std::function<void(LifecycleEvent)> fn) { listeners_.push_back(std::move(fn)); }
  void emit(LifecycleEvent event) {
    for (auto& fn : listeners_) fn(event);
  }

 private:
  std::vector<std::function<void(LifecycleEvent)>> listeners_;
};

}  // namespace px
