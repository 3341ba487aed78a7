#include "shell/grown_up_task.h"

namespace pondrix {

GrownUpTasks::GrownUpTasks(std::optional<uint32_t> seed)
    : random_(seed ? *seed : std::random_device{}()) {}

GrownUpTask GrownUpTasks::next() {
  GrownUpTask task;
  // Tens 1 to 3 and units 1 to 9: no units of 0, which nothing from 3 to 9 carries.
  const int tens = 1 + static_cast<int>(random_() % 3);
  const int units = 1 + static_cast<int>(random_() % 9);
  task.first = tens * 10 + units;
  // A second of 3 to 9 that, with the first's units, makes ten or more.
  const int smallest = units >= 7 ? 3 : 10 - units;
  task.second = smallest + static_cast<int>(random_() % static_cast<unsigned>(10 - smallest));
  return task;
}

}  // namespace pondrix
