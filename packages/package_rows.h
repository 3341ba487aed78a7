#pragma once
// The rows of the packages screen: one per package picture that the last
// read_blk_count wrote, each with its picture, an invisible tap target carrying the
// package's name, and its like and download counts. The second row stands for the
// contest and shows no counts.

#include <functional>
#include <string>

#include "platform/nodes.h"
#include "shell/app.h"
#include "shell/db_load.h"

namespace pondrix {

inline constexpr int kContestRow = 2;

struct RowTaps {
  std::function<void(const std::string& package)> package;
  std::function<void()> contest;
};

// Builds the rows into the list's content, from its top; the counts are read from the
// table now. `store` is the one whose read_blk_count has just run.
void add_package_rows(App& app, px::ScrollView& list, db_load& store, const RowTaps& taps);

}  // namespace pondrix
