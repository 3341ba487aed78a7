#include "contest/open_questions.h"

#include <algorithm>

namespace pondrix {

namespace {

constexpr const char* kActive = "Active";

// Entry `k` (from 1) of a held list; a list that a driver script left shorter than
// `k_opn` reads "" beyond its end.
const std::string& entry(const TextList& list, size_t k) {
  static const std::string none;
  return k >= 1 && k <= list.size() ? list[k - 1] : none;
}

}  // namespace

void hold_open_questions(AppState& state, const std::vector<OpenQuestionRecord>& records) {
  if (records.empty()) return;
  for (size_t i = 0; i < records.size(); ++i) {
    set_entry(state.op_qu, i + 1, records[i].question);
    set_entry(state.status, i + 1, records[i].status);
  }
  state.k_opn = static_cast<int>(records.size());
}

std::vector<std::string> active_open_questions(const AppState& state) {
  std::vector<std::string> captions;
  const auto count = static_cast<size_t>(std::max(state.k_opn, 0));
  for (size_t k = 1; k <= count; ++k)
    if (entry(state.status, k) == kActive) captions.push_back(entry(state.op_qu, k));
  return captions;
}

}  // namespace pondrix
