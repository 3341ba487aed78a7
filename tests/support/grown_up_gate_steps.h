#pragma once
// A grown-up at the grown-ups' gate, as the tests act one: reads the sum the gate asks,
// types an answer on its keys and holds the hold button.

#include <cstdint>
#include <optional>
#include <string>

#include "tests/support/app_harness.h"

namespace pondrix::test {

// The answer to the gate's question as it shows it; none when no gate is open.
std::optional<int> grown_up_answer(AppHarness& h);
// Types `typed` on the keys and holds the hold button `hold_ms`; false when a key or the
// button is missing.
bool answer_grown_up_gate(AppHarness& h, const std::string& typed, int64_t hold_ms);
// The right answer, held long enough.
bool pass_grown_up_gate(AppHarness& h);

// The same as driver lines, for a script: taps typing `answer` on the keys (1 2 3 / 4 5 6 /
// 7 8 9 / clear 0), then the hold, a drag that goes nowhere for the hold and a little more.
// With the app's --gate-seed the script knows the answer (GrownUpTasks of that seed).
std::string grown_up_gate_lines(int answer);

}  // namespace pondrix::test
