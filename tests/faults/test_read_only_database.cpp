// A database file the app may no longer write (a restored backup, storage gone bad,
// a folder made read-only): start-up, the packages list and the chapter index still
// read every row, the like that cannot be stored changes nothing, and the file is
// neither replaced nor kept aside as broken.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "shell/app_state.h"
#include "shell/db_load.h"
#include "store/database.h"
#include "tests/faults/fault_fixture.h"
#include "tests/faults/unprivileged_child.h"
#include "tests/support/temp_dir.h"

namespace pondrix::faults {
namespace {

namespace fs = std::filesystem;

struct ReadOnlyCase {
  const char* name;
  bool folder_read_only;  // the documents folder too, not only the database file
};

void PrintTo(const ReadOnlyCase& c, std::ostream* out) {
  *out << c.name;
}

class ReadOnlyDatabaseTest : public ::testing::TestWithParam<ReadOnlyCase> {
 protected:
  ReadOnlyDatabaseTest() : files_(app_files(dir_ / "documents", dir_ / "temp")) {}

  ~ReadOnlyDatabaseTest() override {
    // Give the folder back to its owner so that it can be removed.
    std::error_code ignored;
    fs::permissions(documents(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }

  fs::path documents() const { return dir_ / "documents"; }

  // Root ignores permissions: the reading child gives up root, and must own the folders.
  void hand_folders_to_the_child() const {
    if (geteuid() != 0) return;
    for (const auto& entry : fs::recursive_directory_iterator(dir_.path()))
      ASSERT_EQ(::lchown(entry.path().c_str(), unprivileged_uid(), unprivileged_gid()), 0);
    ASSERT_EQ(::chown(dir_.path().c_str(), unprivileged_uid(), unprivileged_gid()), 0);
  }

  void make_read_only(bool folder_too) const {
    fs::permissions(database_path(files_),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    if (folder_too)
      fs::permissions(documents(),
                      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                      fs::perm_options::remove);
  }

  // A launch, the packages screen's list, the chapter index of the installed package
  // and a like on it, as the app runs them.
  nlohmann::json read_as_the_app() {
    AppState state;
    state.blk_nm = kInstalledPackage;
    db_load store(files_, state);
    store.insert_block();
    store.read_blk_count();
    store.read_db_index();
    const std::string likes_before = store.read_db_blk_likes(3);
    store.update_like_db();
    return {{"writable", ::access(store.conn_db().c_str(), W_OK) == 0},
            {"block_count", state.block_count.value_or(0)},
            {"block_name", state.block_name},
            {"index_count", state.index_count},
            {"que", state.que},
            {"likes_before", likes_before},
            {"likes_after", store.read_db_blk_likes(3)}};
  }

  // Names in the documents folder that only a replaced or half-written database leaves.
  std::vector<std::string> database_leftovers() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(documents())) {
      const std::string name = entry.path().filename().string();
      if (name != kDatabaseFileName && name.rfind(kDatabaseFileName, 0) == 0) found.push_back(name);
    }
    return found;
  }

  px::test::TempDir dir_;
  px::Files files_;
};

TEST_P(ReadOnlyDatabaseTest, StillReadsEveryRowAndChangesNothing) {
  fill_store(files_);
  if (GetParam().folder_read_only) {
    // An earlier visit to the packages screen wrote the pictures while it could.
    AppState earlier;
    db_load(files_, earlier).read_blk_count();
  }
  const std::vector<Row> rows_before = stored_rows(files_);
  hand_folders_to_the_child();
  make_read_only(GetParam().folder_read_only);

  const ChildAnswer child = run_unprivileged([this] { return read_as_the_app(); });
  if (!child.skipped.empty()) GTEST_SKIP() << child.skipped;
  ASSERT_EQ(child.failure, "");
  const nlohmann::json& seen = child.answer;

  ASSERT_FALSE(seen.at("writable").get<bool>()) << "the database file is still writable";
  EXPECT_EQ(seen.at("block_count"), 4);
  EXPECT_EQ(seen.at("block_name"),
            (TextList{"2013free", "pdx_comp", kInstalledPackage, kListedPackage}));
  EXPECT_EQ(seen.at("index_count"), 3);
  EXPECT_EQ(seen.at("que"), kInstalledQuestions);
  EXPECT_EQ(seen.at("likes_before"), "12");
  EXPECT_EQ(seen.at("likes_after"), "12") << "a like was stored in a read-only file";
  EXPECT_EQ(stored_rows(files_), rows_before);
  EXPECT_EQ(integrity(files_), "ok");
  EXPECT_TRUE(fs::exists(database_path(files_)));
  EXPECT_EQ(database_leftovers(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Faults, ReadOnlyDatabaseTest,
                         ::testing::Values(ReadOnlyCase{"FileReadOnly", false},
                                           ReadOnlyCase{"FolderReadOnlyToo", true}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace pondrix::faults
