/*
 * Lays the rows out at a fixed pitch, one for each entry of the counts read from the store, and
 * inserts their nodes into the list's content. Row numbers, used in node names and picture names,
 * start at 1, while the counts and package names are indexed from 0.
 */
#include "packages/package_rows.h"

#include <memory>
#include <vector>

#include "shell/boxed_text_style.h"
#include "store/package_pictures.h"

namespace pondrix {
namespace {

// Distance between the tops of two rows: row 3 starts at 2 * 670 = 1340.
constexpr float kRowPitch = 670;
constexpr px::Size kPictureSize{569, 627};
constexpr px::Size kTapTargetSize{590, 535};
// Below the first row the tap target starts lower, clear of the row above's counts.
constexpr float kLaterTapTargetDrop = 88;
constexpr px::Size kLabelBox{750, 50};
constexpr float kLabelCentreDrop = 600;
constexpr float kLikesCentreX = 561;
constexpr float kDownloadsCentreX = 261;
constexpr float kCentreX = px::kContentWidth / 2;

void add_picture(App& app, px::ScrollView& list, int row, float top) {
  auto picture = app.platform.nodes().image(
      {px::Root::documents, package_picture_name(row), kPictureSize.w, kPictureSize.h});
  // A missing picture costs the row only its picture; the tap target and counts are still added.
  if (!picture) return;
  picture->name = "block" + std::to_string(row);
  picture->anchorY = 0;
  picture->x = kCentreX;
  picture->y = top;
  list.content().insert(picture);
}

void add_tap_target(App& app, px::ScrollView& list, int row, float top, const std::string& package,
                    std::function<void()> on_tap) {
  // Drawn fully transparent but hit like any node.
  auto target = app.platform.nodes().rect(kTapTargetSize.w, kTapTargetSize.h, {0, 0, 0, 0});
  target->name = "package:" + package;
  target->anchorY = 0;
  target->x = kCentreX;
  // Row 1 is hit from 0 to 535, row 2 from 670 + 88 = 758 to 1293.
  target->y = row == 1 ? top : top + kLaterTapTargetDrop;
  target->on_tap = [on_tap = std::move(on_tap)] {
    on_tap();
    return true;
  };
  list.content().insert(target);
}

void add_count(App& app, px::ScrollView& list, const std::string& text, float centre_x, float top,
               const std::string& name) {
  auto label = app.platform.nodes().text(text, boxed_text_style("Impact", 38, kLabelBox));
  label->name = name;
  label->x = centre_x;
  // The label's y is its centre, not its top: 600 for row 1, 1940 for row 3.
  label->y = top + kLabelCentreDrop;
  list.content().insert(label);
}

void add_counts(App& app, px::ScrollView& list, const db_load::Counts& counts, int row, float top) {
  const std::string suffix = std::to_string(row);
  add_count(app, list, counts.likes + " Likes ", kLikesCentreX, top, "likes" + suffix);
  add_count(app, list, counts.downloads + " Downloads ", kDownloadsCentreX, top,
            "downloads" + suffix);
}

}  // namespace

void add_package_rows(App& app, px::ScrollView& list, db_load& store, const RowTaps& taps) {
  const std::vector<db_load::Counts> counts = store.read_listed_counts();
  for (size_t k = 0; k < counts.size(); ++k) {
    const int row = static_cast<int>(k) + 1;
    const float top = kRowPitch * static_cast<float>(k);
    // Names and counts are paired by position, so `block_name` must have the same order as the
    // counts and at least as many entries. The copy lets the tap handler keep its package if the
    // state changes later.
    const std::string package = app.state.block_name[k];
    add_picture(app, list, row, top);
    // The contest keeps its place in the column and in the numbering, so the rows after it still
    // match their names and counts.
    if (row == kContestRow) {
      add_tap_target(app, list, row, top, package, taps.contest);
      continue;
    }
    add_tap_target(app, list, row, top, package,
                   [package, on_package = taps.package] { on_package(package); });
    add_counts(app, list, counts[k], row, top);
  }
}

}  // namespace pondrix
