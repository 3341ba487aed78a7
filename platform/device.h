#pragma once
// Device information. Every value can be set (tests, the driver's options).

#include <optional>
#include <string>

namespace px {

class Device {
 public:
  std::string platform_name = "Linux";
  std::string device_id;  // stable per documents directory (see load_or_create_id)
  std::string language = "en";

  // Day of the month, 1 to 31: the set day, or today's local date.
  int day_of_month() const;
  void set_day_of_month(std::optional<int> day) { day_ = day; }

  // Reads the identifier kept in `file`, making and storing a random one the first time.
  static std::string load_or_create_id(const std::string& file);

 private:
  std::optional<int> day_;
};

}  // namespace px
