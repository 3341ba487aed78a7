#pragma once
// The positions the pondrix pager pages through. A built-in question has one page per
// pondrix picture found in its folder, from position 1; a downloaded question has its
// six pondrixes at positions 2 to `que_count` - 1, position p showing pondrix p - 1,
// because its question page counts as position 1.

#include "platform/files.h"
#include "reading/question_pictures.h"
#include "shell/app_state.h"

namespace pondrix {

inline constexpr int kMaxBuiltinPondrixes = 7;

struct PondrixRange {
  int first = 1;
  int last = 0;  // every forward control leaves for the truth past this one
  int pondrix_at(int position) const { return position - first + 1; }
};

// A built-in question's pondrixes are pdx1.png, pdx2.png, ... up to the first one
// missing, at most seven.
PondrixRange pondrix_range(const QuestionPictures& question, const px::Files& files,
                           const AppState& state);

}  // namespace pondrix
