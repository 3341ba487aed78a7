#pragma once
// Native interface: modal alerts, the activity indicator and the browser. Alerts are
// drawn by the platform above every scene without blocking the loop; while one is
// open, touches reach only it. Alerts asked for while one is open wait their turn.

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/node.h"
#include "platform/nodes.h"

namespace px {

struct Alert {
  std::string title;
  std::string message;
  std::vector<std::string> buttons;
};

class Native {
 public:
  explicit Native(NodeFactory& factory);

  // on_dismiss gets the 1-based index of the button pressed.
  void show_alert(Alert alert, std::function<void(int)> on_dismiss = {});
  const Alert* open_alert() const;
  bool press_alert_button(int index);  // false when no alert is open or no such button

  void set_activity_indicator(bool on);
  bool activity_indicator() const { return activity_; }

  // Opens the address in the browser; the backend decides how (recorded headless).
  std::function<void(const std::string&)> open_url_handler;
  void open_url(const std::string& url);

  // The overlay layer (alert, indicator) drawn above the scenes; rebuilt as they change.
  Group& overlay();
  void step(int64_t now_ms);  // spins the indicator

 private:
  void rebuild();
  void build_spinner();
  void build_alert(const Alert& alert);
  NodeFactory& factory_;
  std::deque<std::pair<Alert, std::function<void(int)>>> alerts_;
  bool activity_ = false;
  std::shared_ptr<Group> overlay_;
  std::shared_ptr<Node> spinner_;
};

}  // namespace px
