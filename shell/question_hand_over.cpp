/*
 * Writes three state fields and switches no scene; that stays with the caller.
 */
#include "shell/question_hand_over.h"

namespace pondrix {

void hand_over_downloaded_question(AppState& state, int question) {
  state.go_from = GoFrom::on_device;
  state.question_index = question;
  state.que_count = kDownloadedQueCount;
}

}  // namespace pondrix
