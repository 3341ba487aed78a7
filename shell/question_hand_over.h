#pragma once
// How a question of a downloaded package is handed to the question page once its
// archive is on the device: the chapter index after its tap delay and the download
// scene after the fetch write the same fields, then switch to `page1st`.

#include "shell/app_state.h"

namespace pondrix {

// The pondrix pager reads this for a downloaded question: its six pondrixes.
inline constexpr int kDownloadedQueCount = 8;

void hand_over_downloaded_question(AppState& state, int question);

}  // namespace pondrix
