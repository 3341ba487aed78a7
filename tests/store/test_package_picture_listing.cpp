// The package pictures are written only when the package at a number or its picture
// changed since they were written; what the rows show stays as if all were rewritten.

#include <sys/stat.h>

#include <map>

#include "store/package_catalogue.h"
#include "store/package_listing.h"
#include "store_fixture.h"

namespace pondrix::testing {
namespace {

// Checks that listing the package pictures decodes no more than it has to. A test puts rows into
// the block table, calls list, which runs the listing with a decoder that counts its calls, and
// compares the count and the numbered picture files with what the rows hold. Numbers run from 1 in
// id order over the active packages that have a usable picture, so one changed row can move those
// after it. The constructor makes the tables first, and expect_rows judges the latest listing, so
// list has to run before it.
class PictureListingTest : public StoreTest {
 protected:
  PictureListingTest() { store_.createtable(); }

  void add_package(int64_t id, const std::string& picture, int active = 1) {
    run("INSERT INTO block (id, name, img, likes, downloads, active) VALUES (?, ?, ?, '0', '0', ?)",
        id, "pkg" + std::to_string(id), picture.empty() ? "" : px::encode_base64(picture), active);
  }

  // One listing as read_blk_count runs it; returns the number of pictures decoded.
  int list() {
    int decoded = 0;
    auto db = database();
    // The wrapper counts and then really decodes, so a picture that fails to decode is counted
    // too. The result is optional and is read here without a check, which needs the tables to
    // exist.
    listed_ = list_package_pictures(db, files_, [&decoded](const std::string& text) {
      ++decoded;
      return px::decode_base64(text);
    });
    return decoded;
  }

  std::string picture(int n) const {
    return file_bytes(documents() / ("block" + std::to_string(n) + ".png"));
  }

  // Each listed row's picture file holds its own package's picture.
  void expect_rows(const std::map<int64_t, std::string>& pictures) {
    // The sizes are compared first, and a difference ends the check, so that the index below
    // cannot run past the listed rows. The map is sorted by id, which is also the order of the
    // numbers.
    ASSERT_EQ(listed_.size(), pictures.size());
    int n = 1;
    for (const auto& [id, bytes] : pictures) {
      EXPECT_EQ(listed_[static_cast<size_t>(n - 1)].id, id) << "row " << n;
      EXPECT_EQ(picture(n), bytes) << "row " << n;
      ++n;
    }
  }

  std::vector<ListedPackage> listed_;
};

TEST_F(PictureListingTest, ARepeatListingDecodesNothing) {
  add_package(3, "birds");
  add_package(4, "fish");
  EXPECT_EQ(list(), 2);
  run("UPDATE block SET likes = '9', downloads = '8'");  // counts do not touch pictures
  EXPECT_EQ(list(), 0);
  expect_rows({{3, "birds"}, {4, "fish"}});
}

TEST_F(PictureListingTest, ARowInsertedBeforeRewritesOnlyTheRowsThatMoved) {
  add_package(3, "birds");
  add_package(6, "fish");
  add_package(8, "whales");
  ASSERT_EQ(list(), 3);
  add_package(5, "crabs");  // takes number 2: fish and whales move down one
  // Crabs is decoded for number 2, fish for 3 and whales for 4, while birds keeps number 1 and its
  // file.
  EXPECT_EQ(list(), 3);
  expect_rows({{3, "birds"}, {5, "crabs"}, {6, "fish"}, {8, "whales"}});
  EXPECT_EQ(list(), 0);
}

TEST_F(PictureListingTest, ChangesToARowRewriteWhatTheyTouch) {
  struct Case {
    const char* what;
    const char* statement;
    int decoded;
    std::map<int64_t, std::string> rows;
  };
  const Case cases[] = {
      {"another picture of the same size",
       "UPDATE block SET img = 'ZmlTSA==' WHERE id = 4",
       1,
       {{3, "birds"}, {4, "fiSH"}, {5, "crabs"}}},
      {"a package hidden",
       "UPDATE block SET active = 0 WHERE id = 4",
       1,
       {{3, "birds"}, {5, "crabs"}}},
      {"a picture emptied",
       "UPDATE block SET img = '' WHERE id = 3",
       2,
       {{4, "fish"}, {5, "crabs"}}},
      {"a row given another id",
       "UPDATE block SET id = 9 WHERE id = 3",
       3,
       {{4, "fish"}, {5, "crabs"}, {9, "birds"}}},
      {"a row deleted", "DELETE FROM block WHERE id = 5", 0, {{3, "birds"}, {4, "fish"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    run("DELETE FROM block");
    add_package(3, "birds");
    add_package(4, "fish");
    add_package(5, "crabs");
    list();
    ASSERT_EQ(list(), 0);
    run(c.statement);
    EXPECT_EQ(list(), c.decoded);
    expect_rows(c.rows);
  }
}

// The catalogue refresh decodes each new package's picture as it stores it; the listing
// then moves those into place. One whose picture changed since is decoded afresh, and
// none is left behind.
TEST_F(PictureListingTest, PicturesPreparedAsTheCatalogueIsStoredAreNotDecodedAgain) {
  const auto text = [](const std::string& bytes) { return px::encode_base64(bytes); };
  ASSERT_EQ(store_catalogue_packages(files_, {{"3", "pkg3", text("birds"), "0", "0", "1"},
                                              {"4", "pkg4", text("fish"), "0", "0", "1"},
                                              {"5", "pkg5", text("hidden"), "0", "0", "0"}}),
            3);
  run("UPDATE block SET img = ? WHERE id = 4", text("whales"));
  EXPECT_EQ(list(), 1);
  expect_rows({{3, "birds"}, {4, "whales"}});
  EXPECT_EQ(files_.list(px::Root::temporary, "package_pictures"), std::vector<std::string>{});
}

TEST_F(PictureListingTest, APictureFileChangedOnDiskIsWrittenAgain) {
  add_package(3, "birds");
  add_package(4, "fish");
  list();
  write_file(documents() / "block2.png", "something else entirely");
  // One file is altered and one is missing while the database stays as it was, so the listing has
  // to look at the files as well as at the rows.
  std::filesystem::remove(documents() / "block1.png");
  EXPECT_EQ(list(), 2);
  expect_rows({{3, "birds"}, {4, "fish"}});
}

TEST_F(PictureListingTest, AnUndecodablePictureStaysOutWithoutBeingDecodedAgain) {
  add_package(3, "birds");
  run("INSERT INTO block (id, name, img, active) VALUES (4, 'broken', 'not base64 @@', 1)");
  add_package(5, "fish");
  // Three decodes include the failing one. The broken row takes no number, so fish becomes 2, and
  // the next listing remembers the failure and does not try again.
  EXPECT_EQ(list(), 3);
  expect_rows({{3, "birds"}, {5, "fish"}});
  EXPECT_EQ(list(), 0);
  run("UPDATE block SET img = ? WHERE id = 4", px::encode_base64("mended"));
  // The mended picture is decoded for number 2, and fish, pushed from 2 to 3, is decoded again.
  EXPECT_EQ(list(), 2);
  expect_rows({{3, "birds"}, {4, "mended"}, {5, "fish"}});
}

TEST_F(PictureListingTest, ADamagedOrLostRecordOnlyMeansWritingEverythingAgain) {
  add_package(3, "birds");
  add_package(4, "fish");
  list();
  // First a record with malformed lines and bytes that are not UTF-8, then an empty one. Both
  // pictures are decoded although block2.png is still right, because nothing vouches for it any
  // more.
  for (const char* record : {"picture 1 3 x\npicture 2\n\xff\xfe", ""}) {
    write_file(documents() / "block_pictures.record", record);
    write_file(documents() / "block1.png", "stale");
    EXPECT_EQ(list(), 2);
    expect_rows({{3, "birds"}, {4, "fish"}});
  }
}

TEST_F(PictureListingTest, ADatabaseMadeAfreshIsNotTakenForTheOldOne) {
  add_package(3, "birds");
  list();
  // The picture file and the record stay in the folder. The new row has the same id and the same
  // number as the old one, so these alone must not make the old picture pass for current.
  std::filesystem::remove(database_path(files_));
  store_.createtable();
  add_package(3, "other birds");
  EXPECT_EQ(list(), 1);
  expect_rows({{3, "other birds"}});
}

TEST_F(PictureListingTest, TheStoreOperationListsFromTheStampsToo) {
  add_package(3, "birds");
  add_package(4, "fish");
  store_.read_blk_count();
  add_package(2, "crabs");  // before both: every row moves
  store_.read_blk_count();
  // Names, count and files have to move together: crabs has the lowest id, so it takes number 1
  // and pushes birds to 2 and fish to 3.
  EXPECT_EQ(state_.block_count, 3);
  EXPECT_EQ(state_.block_name, (TextList{"pkg2", "pkg3", "pkg4"}));
  EXPECT_EQ(picture(1), "crabs");
  EXPECT_EQ(picture(2), "birds");
  EXPECT_EQ(picture(3), "fish");
}

}  // namespace
}  // namespace pondrix::testing
