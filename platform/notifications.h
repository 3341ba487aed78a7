#pragma once
// Remote notifications: the kinds the app asks for and the token event. The backend
// reports a token (a device's push registration; the driver's --device-token).

#include <functional>
#include <string>
#include <vector>

namespace px {

class Notifications {
 public:
  void register_for(std::vector<std::string> kinds) { kinds_ = std::move(kinds); }
  const std::vector<std::string>& kinds() const { return kinds_; }
  void on_token(std::function<void(const std::string&)> fn) { listener_ = std::move(fn); }
  void report_token(const std::string& token) {
    if (listener_) listener_(token);
  }

 private:
  std::vector<std::string> kinds_;
  std::function<void(const std::string&)> listener_;
};

}  // namespace px
