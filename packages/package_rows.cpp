#include "packages/package_rows.h"

#include <atomic>
#include <utility>
#include <vector>

#include "shell/boxed_text_style.h"
#include "shell/db_load.h"
#include "store/package_pictures.h"
#include "store/package_store.h"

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

void add_counts(App& app, px::ScrollView& list, const ListedPackage& package, int row, float top) {
  const std::string suffix = std::to_string(row);
  add_count(app, list, package.likes + " Likes ", kLikesCentreX, top, "likes" + suffix);
  add_count(app, list, package.downloads + " Downloads ", kDownloadsCentreX, top,
            "downloads" + suffix);
}

void add_row(App& app, px::ScrollView& list, int row, const ListedPackage& package,
             const RowTaps& taps) {
  const float top = kRowPitch * static_cast<float>(row - 1);
  add_picture(app, list, row, top);
  if (row == kContestRow) {
    add_tap_target(app, list, row, top, package.name, taps.contest);
    return;
  }
  add_tap_target(app, list, row, top, package.name,
                 [name = package.name, on_package = taps.package] { on_package(name); });
  add_counts(app, list, package, row, top);
}

// What the listing's steps share with the rows they deliver. The steps run off the main
// thread and touch only `files` and `listing`; the rest belongs to the main thread and
// is touched only by the deliveries.
struct RowsListing {
  explicit RowsListing(px::Files& f) : files(f) {}
  px::Files& files;
  std::unique_ptr<SteppedPackageListing> listing;
  bool opened = false;
  std::atomic<bool> wanted{true};  // false once the screen is gone: the steps stop
};

// The rows' side, touched only by the deliveries on the main thread. It holds no
// display object, only weak references, so letting it go on either thread is harmless.
struct RowsOnScreen {
  App& app;
  std::weak_ptr<px::ScrollView> list;
  px::ShownScene shown;
  RowTaps taps;
  std::function<void()> on_listed;
  db_load store;
  size_t rows = 0;
};

// On the main thread: the rows just listed, while the screen is there to show them.
void show_rows(RowsOnScreen& screen, RowsListing& listing, const std::vector<ListedPackage>& rows) {
  auto list = screen.list.lock();
  if (!screen.shown.still_shown() || !list) {
    listing.wanted = false;
    return;
  }
  screen.store.take_listed_rows(screen.rows + 1, rows);
  for (const ListedPackage& package : rows)
    add_row(screen.app, *list, static_cast<int>(++screen.rows), package, screen.taps);
}

}  // namespace

void list_package_rows(App& app, const std::shared_ptr<px::ScrollView>& list, px::ShownScene shown,
                       RowTaps taps, std::function<void()> on_listed) {
  px::BackgroundWork& work = app.platform.work();
  auto listing = std::make_shared<RowsListing>(app.platform.files());
  auto screen = std::make_shared<RowsOnScreen>(
      RowsOnScreen{app, list, shown, std::move(taps), std::move(on_listed),
                   db_load(app.platform.files(), app.state)});
  work.run([&work, listing, screen] {
    if (!listing->opened) {
      listing->opened = true;
      listing->listing = SteppedPackageListing::open(listing->files);
    }
    auto rows =
        listing->listing ? listing->listing->next(kRowsPerStep) : std::vector<ListedPackage>{};
    const bool done = !listing->listing || listing->listing->done();
    work.deliver([listing, screen, rows = std::move(rows), done] {
      show_rows(*screen, *listing, rows);
      if (done && listing->wanted && screen->on_listed) screen->on_listed();
    });
    return !done && listing->wanted;
  });
}

}  // namespace pondrix
