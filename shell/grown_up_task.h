#pragma once
// What the grown-ups' gate asks: the sum of a two-digit number and a one-digit one that
// carries into the tens (27 + 8), which a child under seven cannot yet work out and a
// grown-up reads at a glance. The tasks come one after another from a generator of their
// own: from the seed setting when there is one, so that tests and driver scripts meet the
// same tasks on every run, else from the device's randomness.

#include <cstdint>
#include <optional>
#include <random>

namespace pondrix {

struct GrownUpTask {
  int first = 0;   // 11 to 39, its units not 0
  int second = 0;  // 3 to 9, its units and the first's make ten or more
  int answer() const { return first + second; }
  bool operator==(const GrownUpTask&) const = default;
};

class GrownUpTasks {
 public:
  explicit GrownUpTasks(std::optional<uint32_t> seed);
  GrownUpTask next();

 private:
  // The engine's outputs are the same on every platform (the distributions of the
  // standard library are not), so a seed names the same tasks everywhere.
  std::mt19937 random_;
};

}  // namespace pondrix
