#pragma once
// The rows of the packages screen: one per package picture that the listing writes
// (read_blk_count), each with its picture, an invisible tap target carrying the
// package's name, and its like and download counts. The second row stands for the
// contest and shows no counts. The listing runs off the main thread a few packages at a
// time, and each few become rows as they come, so that the screen shows the rows it has
// while the rest are written.

#include <functional>
#include <memory>
#include <string>

#include "platform/nodes.h"
#include "platform/scene_manager.h"
#include "shell/app.h"

namespace pondrix {

inline constexpr int kContestRow = 2;
// Packages listed in one step of the listing, and so rows laid out at a time.
inline constexpr size_t kRowsPerStep = 8;

struct RowTaps {
  std::function<void(const std::string& package)> package;
  std::function<void()> contest;
};

// Lists the packages and builds their rows into the list's content, from its top, as
// they come; the names go to `block_name` and the count of rows so far to
// `block_count`. `on_listed` follows the last row. Once the screen is no longer shown
// the listing stops, and neither rows nor `on_listed` come.
void list_package_rows(App& app, const std::shared_ptr<px::ScrollView>& list, px::ShownScene shown,
                       RowTaps taps, std::function<void()> on_listed);

}  // namespace pondrix
