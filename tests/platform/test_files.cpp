/*
 * Checks file access below the three folder roots, and the day and identifier that Device
 * supplies. The Files tests write through write_atomic and look at the result through read, list,
 * exists and path, with one test feeding paths that leave the root to each operation. The Device
 * tests keep the identifier in a file of their own and load it repeatedly to see when it is kept
 * and when it is made anew.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "platform/device.h"
#include "platform/files.h"
#include "tests/support/temp_dir.h"

namespace px {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
 protected:
  // The folders are made here because a test such as the one for escaping paths writes beside them
  // with a plain stream, which creates no folders.
  FilesTest() : files(FolderRoots{dir / "res", dir / "docs", dir / "tmp"}) {
    fs::create_directories(dir / "res");
    fs::create_directories(dir / "docs");
    fs::create_directories(dir / "tmp");
  }
  test::TempDir dir;
  Files files;
};

TEST_F(FilesTest, AtomicWriteMakesFoldersAndLeavesOnlyTheTarget) {
  ASSERT_TRUE(files.write_atomic(Root::documents, "pkg/pkg_pdx1/1bg.jpg", "first"));
  // A second write to the same path must replace the first, not append to it or fail because the
  // file exists.
  ASSERT_TRUE(files.write_atomic(Root::documents, "pkg/pkg_pdx1/1bg.jpg", "second"));
  EXPECT_EQ(files.read(Root::documents, "pkg/pkg_pdx1/1bg.jpg"), "second");
  // Without the flushes the file is still replaced whole, through its sibling.
  ASSERT_TRUE(
      files.write_atomic(Root::documents, "pkg/pkg_pdx1/1bg.jpg", "third", WriteSync::replaceable));
  EXPECT_EQ(files.read(Root::documents, "pkg/pkg_pdx1/1bg.jpg"), "third");
  // The listing shows that three writes left no sibling file behind.
  EXPECT_EQ(files.list(Root::documents, "pkg/pkg_pdx1"), (std::vector<std::string>{"1bg.jpg"}));
  EXPECT_EQ(files.path(Root::documents, "pkg/pkg_pdx1/1bg.jpg"), dir / "docs/pkg/pkg_pdx1/1bg.jpg");

  std::string big(100000, 'x');
  ASSERT_TRUE(files.write_atomic(Root::temporary, "big.bin", big));
  EXPECT_EQ(files.read(Root::temporary, "big.bin")->size(), big.size());
  // The limit is inclusive: 100000 bytes are refused at 99999 and read at 100000. An oversized
  // file gives no value, not a shortened one.
  EXPECT_EQ(files.read(Root::temporary, "big.bin", 99999), std::nullopt);
  EXPECT_EQ(files.read(Root::temporary, "big.bin", 100000)->size(), big.size());
  EXPECT_EQ(files.read(Root::temporary, "missing.bin"), std::nullopt);
  EXPECT_EQ(files.read(Root::documents, "pkg"), std::nullopt);  // a folder is no file
}

TEST_F(FilesTest, ListingIsSortedAndExistenceTestsWork) {
  for (const char* name : {"block2.png", "a_folder/x", "block10.png", "Block1.png"})
    ASSERT_TRUE(files.write_atomic(Root::documents, name, "."));
  // The order is by character code, not by natural number: capitals come before small letters, and
  // block10 before block2 because '1' sorts before '2'.
  EXPECT_EQ(files.list(Root::documents, ""),
            (std::vector<std::string>{"Block1.png", "a_folder", "block10.png", "block2.png"}));
  EXPECT_TRUE(files.list(Root::documents, "nothing_here").empty());
  EXPECT_TRUE(files.exists(Root::documents, "a_folder"));
  EXPECT_TRUE(files.exists(Root::documents, "block2.png"));
  EXPECT_FALSE(files.exists(Root::resources, "block2.png"));
}

TEST_F(FilesTest, NothingGivenHereLeavesItsRoot) {
  // A real file outside the root, so the failed reads and removals below cannot be put down to a
  // missing target.
  std::ofstream(dir / "outside.txt") << "keep";
  // The third path starts inside the root and climbs out later, so looking at the first component
  // alone would not catch it.
  for (const char* bad : {"../outside.txt", "/etc/passwd", "pkg/../../outside.txt", ".."}) {
    EXPECT_FALSE(files.resolve(Root::documents, bad).has_value()) << bad;
    EXPECT_TRUE(files.path(Root::documents, bad).empty()) << bad;
    EXPECT_FALSE(files.exists(Root::documents, bad)) << bad;
    EXPECT_EQ(files.read(Root::documents, bad), std::nullopt) << bad;
    EXPECT_FALSE(files.write_atomic(Root::documents, bad, "x")) << bad;
    EXPECT_FALSE(files.remove_file(Root::documents, bad)) << bad;
    EXPECT_FALSE(files.remove_folder(Root::documents, bad)) << bad;
    EXPECT_TRUE(files.list(Root::documents, bad).empty()) << bad;
  }
  EXPECT_TRUE(fs::exists(dir / "outside.txt"));
  // Names that merely contain dots are fine.
  EXPECT_TRUE(files.write_atomic(Root::documents, "a..b/..c", "ok"));
  EXPECT_EQ(files.read(Root::documents, "a..b/..c"), "ok");
}

TEST_F(FilesTest, RemovingFilesAndFolders) {
  ASSERT_TRUE(files.write_atomic(Root::documents, "pkg_pdx1/1lp.png", "."));
  ASSERT_TRUE(files.write_atomic(Root::documents, "pkg_pdx1/deeper/2.png", "."));
  ASSERT_TRUE(files.write_atomic(Root::documents, "db_pdx.sqlite", "."));

  EXPECT_FALSE(files.remove_file(Root::documents, "pkg_pdx1"));  // a folder is not a file
  EXPECT_TRUE(files.remove_file(Root::documents, "pkg_pdx1/1lp.png"));
  EXPECT_FALSE(files.remove_file(Root::documents, "pkg_pdx1/1lp.png"));
  EXPECT_FALSE(files.remove_folder(Root::documents, "db_pdx.sqlite"));
  EXPECT_TRUE(files.remove_folder(Root::documents, "pkg_pdx1"));
  EXPECT_FALSE(files.exists(Root::documents, "pkg_pdx1"));
  // Removing the same folder again reports false, just as it does for a file that is already gone.
  EXPECT_FALSE(files.remove_folder(Root::documents, "pkg_pdx1"));

  // Both the empty path and "." name the root itself. It must not be removable, or all documents
  // would go at once.
  EXPECT_FALSE(files.remove_folder(Root::documents, ""));
  EXPECT_FALSE(files.remove_folder(Root::documents, "."));
  EXPECT_TRUE(files.exists(Root::documents, "db_pdx.sqlite"));
}

TEST(Device, DayOfMonthIsTheSetDayOrToday) {
  Device device;
  int today = device.day_of_month();
  EXPECT_GE(today, 1);
  EXPECT_LE(today, 31);
  device.set_day_of_month(17);
  EXPECT_EQ(device.day_of_month(), 17);
  // Clearing the set day brings back the current one, so only its range can be checked.
  device.set_day_of_month(std::nullopt);
  EXPECT_GE(device.day_of_month(), 1);
}

TEST(Device, TheIdentifierIsMadeOnceAndKept) {
  test::TempDir dir;
  // The test does not create the "state" folder, so making the identifier has to create it too.
  std::string file = (dir / "state/device_id").string();
  std::string id = Device::load_or_create_id(file);
  ASSERT_EQ(id.size(), 32u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(Device::load_or_create_id(file), id);

  test::TempDir other;
  EXPECT_NE(Device::load_or_create_id((other / "device_id").string()), id);

  // Content that is no valid identifier is replaced, and the last check shows that the new one was
  // stored as well as returned.
  std::ofstream(file) << "garbage";
  std::string fresh = Device::load_or_create_id(file);
  EXPECT_NE(fresh, "garbage");
  EXPECT_EQ(fresh.size(), 32u);
  EXPECT_EQ(Device::load_or_create_id(file), fresh);
}

}  // namespace
}  // namespace px
