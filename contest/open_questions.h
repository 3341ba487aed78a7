#pragma once
// The contest's open questions as the app holds them for the rest of a run, in the
// app state (`op_qu`, `status`, `k_opn`): nothing of them is stored on the device.

#include <string>
#include <vector>

#include "packages/content_client.h"
#include "shell/app_state.h"

namespace pondrix {

// Replaces the held list with the records, in their order; no record leaves it as it
// was, so an empty reply shows what the last fetch of the run returned.
void hold_open_questions(AppState& state, const std::vector<OpenQuestionRecord>& records);

// The captions of the held questions that are open for entries (status exactly
// "Active"), in held order.
std::vector<std::string> active_open_questions(const AppState& state);

}  // namespace pondrix
