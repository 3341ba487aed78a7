#pragma once
// How many push registrations one client address may make in a window of time. A
// device registers once per launch, so a handful a minute is plenty even for a school
// behind one address; a loop of thousands from one address is refused before it
// reaches the database. The table of addresses is bounded too: when it is full of
// addresses still in their window, a new address is refused until one window ends.

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>

namespace pondrix::content {

struct RegistrationLimitConfig {
  unsigned per_window = 20;
  std::chrono::seconds window{60};
  size_t max_addresses = 100000;
};

class RegistrationLimit {
 public:
  using Clock = std::chrono::steady_clock;

  explicit RegistrationLimit(RegistrationLimitConfig config = {});

  // Takes one registration from the address's allowance; false when none is left.
  bool admit(const std::string& address, Clock::time_point now = Clock::now());

 private:
  struct Window {
    Clock::time_point start;
    unsigned used = 0;
  };

  void drop_ended(Clock::time_point now);

  RegistrationLimitConfig config_;
  std::mutex mutex_;
  std::map<std::string, Window> windows_;
};

}  // namespace pondrix::content
