/*
 * Gets a test past the grown-up gate, either by reading the sum on screen and tapping keys by
 * name, or by writing the same steps as driver lines with fixed coordinates.
 */
#include "tests/support/grown_up_gate_steps.h"

#include <cstdio>

#include "shell/grown_up_gate.h"

namespace pondrix::test {

std::optional<int> grown_up_answer(AppHarness& h) {
  auto question = h.find_name("gate_question");
  if (!question) return std::nullopt;
  int first = 0, second = 0;
  const std::string text = question->text_label().value_or("");
  // Both numbers must be read: "Grown-ups: what is 7 + 8?" gives 15.
  if (std::sscanf(text.c_str(), "Grown-ups: what is %d + %d?", &first, &second) != 2)
    return std::nullopt;
  return first + second;
}

bool answer_grown_up_gate(AppHarness& h, const std::string& typed, int64_t hold_ms) {
  for (char digit : typed)
    if (!h.tap_name(std::string("gate_key") + digit)) return false;
  return h.hold_name("gate_hold", hold_ms);
}

bool pass_grown_up_gate(AppHarness& h) {
  const auto answer = grown_up_answer(h);
  // A little past the hold, as a grown-up keeps the finger down a moment longer.
  return answer && answer_grown_up_gate(h, std::to_string(*answer), kGateHoldMs + 200);
}

std::string grown_up_gate_lines(int answer) {
  std::string lines;
  for (char digit : std::to_string(answer)) {
    // Keys lie three to a row, with 0 in the middle of the fourth: "5" is place 4, at 384 495, and
    // "0" is place 10, at 384 655.
    const int place = digit == '0' ? 10 : digit - '1';
    lines += "tap " + std::to_string(384 + 120 * (place % 3 - 1)) + " " +
             std::to_string(415 + 80 * (place / 3)) + "\n";
  }
  return lines + "drag 384 760 384 760 " + std::to_string(kGateHoldMs + 200) + "\n";
}

}  // namespace pondrix::test
