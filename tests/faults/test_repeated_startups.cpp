// Launch after launch on the same documents folder: every start-up creates the tables
// and seeds the built-in rows again, and must never add, reset or lose a row, nor the
// counts stored between launches.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/app_state.h"
#include "shell/db_load.h"
#include "tests/faults/fault_fixture.h"
#include "tests/support/temp_dir.h"

namespace pondrix::faults {
namespace {

constexpr int kLaunches = 1000;
constexpr int64_t kInstalledPackageId = 3;
constexpr size_t kLikesColumn = 4;  // after the table's name, id and name, img

void launch(px::Files& files) {
  AppState state;
  db_load(files, state).insert_block();
}

void like_installed_package(px::Files& files) {
  AppState state;
  state.blk_nm = kInstalledPackage;
  db_load(files, state).update_like_db();
}

TEST(RepeatedStartups, KeepTheSeedRowsAndTheCountsStoredBetweenThem) {
  px::test::TempDir dir;
  px::Files files = app_files(dir / "documents", dir / "temp");
  fill_store(files);
  std::vector<Row> expected = stored_rows(files);

  for (int n = 0; n < kLaunches; ++n) {
    launch(files);
    like_installed_package(files);  // a count stored while the app runs
  }

  // Every row as it was, but for the likes of the package read in every run.
  for (Row& row : expected)
    if (row[0] == "block" && row[1] == "integer:" + std::to_string(kInstalledPackageId))
      row[kLikesColumn] = "text:" + std::to_string(12 + kLaunches);
  EXPECT_EQ(stored_rows(files), expected);
  EXPECT_EQ(integrity(files), "ok");
}

}  // namespace
}  // namespace pondrix::faults
