// The packages screen's rows as the store makes them: the package pictures paired with
// `block_name`, the counts per row, and likes.

#include <sys/stat.h>

#include "store_fixture.h"

namespace pondrix::testing {
namespace {

// Puts rows straight into the block table, lets the store read them, then compares the picture
// files, the app state and the listed ids. Only createtable() runs here, so the expected lists
// hold nothing but the rows a test adds.
class PackageRowsTest : public StoreTest {
 protected:
  PackageRowsTest() { store_.createtable(); }

  // The picture goes in as the text given, so a test can store base64, nothing, or text that does
  // not decode. Likes are text for the same reason: the column may hold something that is no
  // number.
  void add_package(int64_t id, const std::string& name, const std::string& img, int active,
                   const std::string& likes = "0") {
    run("INSERT INTO block (id, name, img, likes, downloads, active) VALUES (?, ?, ?, ?, ?, ?)", id,
        name, img, likes, std::string("7"), active);
  }

  std::string picture(int n) const { return file_bytes(documents() / picture_name(n)); }
  static std::string picture_name(int n) { return "block" + std::to_string(n) + ".png"; }
  // The inode tells a file that was replaced from one left in place, even where the bytes are
  // equal. The struct starts zeroed, so a missing file reads as 0 and not as whatever the stack
  // held.
  ino_t inode(int n) const {
    struct stat info {};
    stat((documents() / picture_name(n)).c_str(), &info);
    return info.st_ino;
  }
};

TEST_F(PackageRowsTest, NamesAndPicturesStayPairedPastRowsThatHaveNoPicture) {
  // Only ids 5 and 7 are both active and have a picture that decodes to something. Files are
  // numbered by place among those rows, not by id, so 5 becomes block1.png and 7 becomes
  // block2.png.
  add_package(3, "hidden", px::encode_base64("hidden picture"), 0);
  add_package(4, "no_picture", "", 1);
  add_package(5, "birds", px::encode_base64("birds picture"), 1);
  add_package(6, "broken", "not base64 @@", 1);
  add_package(7, "fish", px::encode_base64("fish picture"), 1);
  add_package(8, "empty_too", px::encode_base64(""), 1);
  write_file(documents() / "block3.png", "left from a longer list");
  state_.block_name = {"old1", "old2", "old3"};

  store_.read_blk_count();

  EXPECT_EQ(picture(1), "birds picture");
  EXPECT_EQ(picture(2), "fish picture");
  EXPECT_EQ(picture(3), "left from a longer list");
  EXPECT_EQ(state_.block_count, 2);
  // Names are written over the old list from the front and its tail is not cut, so "old3" stays.
  // block_count, here 2, says how many entries belong to the current list.
  EXPECT_EQ(state_.block_name, (TextList{"birds", "fish", "old3"}));
  EXPECT_EQ(store_.listed_ids(), (std::vector<int64_t>{5, 7}));
}

// A PNG signature and header chunk stating a size, and a few bytes of data.
std::string png_stating(uint32_t width, uint32_t height) {
  // The length of 16 is needed because the literal holds zero bytes: without it the string would
  // end after the 8 signature bytes and lose the chunk length and "IHDR".
  std::string png("\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR", 16);
  // PNG numbers are big-endian, so the highest byte goes first: 569 is 0x0239 and becomes 00 00 02
  // 39.
  for (uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>((v >> shift) & 0xFF);
  // The length is given again for the zero bytes. "body" is no valid image data, so the pictures
  // kept below are accepted on the size they state, not by being drawn.
  return png + std::string("\x08\x03\x00\x00\x00", 5) + "body";
}

TEST_F(PackageRowsTest, PictureBeyondTheBoundsIsTreatedLikeOneThatDoesNotDecode) {
  add_package(3, "birds", px::encode_base64(png_stating(569, 627)), 1);
  add_package(4, "huge", px::encode_base64(png_stating(30000, 30000)), 1);
  // This one has only 16385 pixels in all, while the 768 by 5000 picture below has 3840000 and is
  // kept. It is refused for the length of one side, not for its area.
  add_package(5, "wide", px::encode_base64(png_stating(16385, 1)), 1);
  add_package(6, "fish", px::encode_base64(png_stating(768, 5000)), 1);

  store_.read_blk_count();

  EXPECT_EQ(picture(1), png_stating(569, 627));
  EXPECT_EQ(picture(2), png_stating(768, 5000));
  EXPECT_FALSE(std::filesystem::exists(documents() / picture_name(3)));
  EXPECT_EQ(state_.block_count, 2);
  EXPECT_EQ(state_.block_name, (TextList{"birds", "fish"}));
  EXPECT_EQ(store_.listed_ids(), (std::vector<int64_t>{3, 6}));
}

TEST_F(PackageRowsTest, PictureIsRewrittenOnlyWhenItsBytesChange) {
  add_package(3, "birds", px::encode_base64("birds picture"), 1);
  add_package(4, "fish", px::encode_base64("fish picture"), 1);
  store_.read_blk_count();
  // Both inodes are taken after the first read has made the files, and before the second read,
  // which is the one under test.
  const ino_t birds_before = inode(1), fish_before = inode(2);

  // Same size, other bytes: a size check alone would miss it.
  run("UPDATE block SET img = ? WHERE id = 4", px::encode_base64("fish PICTURE"));
  store_.read_blk_count();

  EXPECT_EQ(inode(1), birds_before);
  // A new inode means the changed picture came in as a new file put in the old one's place.
  // Writing into the existing file would keep the inode and fail here.
  EXPECT_NE(inode(2), fish_before);
  EXPECT_EQ(picture(2), "fish PICTURE");
}

TEST_F(PackageRowsTest, NoListedPackageKeepsTheEarlierCount) {
  add_package(3, "hidden", px::encode_base64("hidden picture"), 0);
  // Stands for the count of an earlier read. A read that succeeds but lists nothing leaves it at 4
  // and does not set it to 0.
  state_.block_count = 4;
  store_.read_blk_count();
  EXPECT_EQ(state_.block_count, 4);
  EXPECT_FALSE(std::filesystem::exists(documents() / "block1.png"));
}

// The store's own operations take the package and return what they read: the app
// state is written by db_load alone.
TEST_F(PackageRowsTest, StoreListsCountsAndLikesByValueAndLeavesTheAppStateAlone) {
  add_package(3, "birds", px::encode_base64("birds picture"), 1, "41");
  add_package(4, "no_picture", "", 1);
  add_package(5, "fish", px::encode_base64("fish picture"), 1, "5");

  // Listed before the like is added, so the entries have to be copies: fish still says 5 in the
  // list while the table already says 6.
  const std::optional<std::vector<ListedPackage>> listed = list_package_pictures(files_);
  add_package_like(files_, "fish");

  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 2u);
  EXPECT_EQ((*listed)[0].id, 3);
  EXPECT_EQ((*listed)[0].name, "birds");
  EXPECT_EQ((*listed)[0].likes, "41");
  EXPECT_EQ((*listed)[1].id, 5);
  EXPECT_EQ((*listed)[1].name, "fish");
  EXPECT_EQ((*listed)[1].likes, "5") << "the counts as they stood when listed";
  EXPECT_EQ((*listed)[1].downloads, "7");
  EXPECT_EQ(picture(2), "fish picture");
  EXPECT_EQ(read_package_likes(files_, 5), "6");
  EXPECT_EQ(read_package_likes(files_, 99), "0");
  EXPECT_EQ(read_package_downloads(files_, 99), "0");
  EXPECT_TRUE(state_.block_name.empty());
  EXPECT_FALSE(state_.block_count);
}

// Without the tables there are no packages to read: nothing is listed, and the screen's
// earlier names and count stand.
TEST_F(StoreTest, PackagesThatCannotBeReadLeaveTheEarlierListStanding) {
  // The plain StoreTest fixture has not made the tables, so the query itself fails. That gives no
  // value at all, which a caller can tell from an empty list.
  EXPECT_FALSE(list_package_pictures(files_));

  state_.block_name = {"birds"};
  state_.block_count = 1;
  store_.read_blk_count();
  EXPECT_EQ(state_.block_name, (TextList{"birds"}));
  EXPECT_EQ(state_.block_count, 1);
}

TEST_F(PackageRowsTest, CountsAreReadByIdAndAnUnknownIdReadsZero) {
  add_package(3, "birds", "", 1, "41");
  // Likes and downloads hold different numbers, 41 and 7, so reading the wrong column would show.
  EXPECT_EQ(store_.read_db_blk_likes(3), "41");
  EXPECT_EQ(store_.read_db_blk_download(3), "7");
  EXPECT_EQ(store_.read_db_blk_likes(99), "0");
  EXPECT_EQ(store_.read_db_blk_download(99), "0");
}

TEST_F(PackageRowsTest, EachLikeAddsOneToEveryRowOfThatName) {
  add_package(3, "birds", "", 1, "41");
  add_package(4, "fish", "", 1, "5");
  // update_like_db() takes no argument and finds its package through blk_nm, which must be set
  // first. Two calls take 41 to 43.
  state_.blk_nm = "birds";
  store_.update_like_db();
  store_.update_like_db();
  EXPECT_EQ(store_.read_db_blk_likes(3), "43");
  EXPECT_EQ(store_.read_db_blk_likes(4), "5");
}

TEST_F(PackageRowsTest, LikeOnACountThatIsNotANumberStartsFromZero) {
  struct Case {
    std::string stored, after_one_like;
  };
  // Text that only begins with a number counts as no number, so "12abc" gives 1 and not 13. The
  // largest 64-bit value stays as it is, since one more would overflow.
  const Case cases[] = {
      {"", "1"}, {"many", "1"}, {"12abc", "1"}, {"9223372036854775807", "9223372036854775807"}};
  int64_t id = 10;
  for (const Case& c : cases) {
    // Likes go by name, so each case gets a name of its own and cannot change the row of another.
    const std::string name = "pkg" + std::to_string(id);
    add_package(id, name, "", 1, c.stored);
    state_.blk_nm = name;
    store_.update_like_db();
    EXPECT_EQ(store_.read_db_blk_likes(id), c.after_one_like) << "stored: " << c.stored;
    ++id;
  }
}

TEST_F(PackageRowsTest, WithSeveralRowsOfOneNameTheLastCountsForBoth) {
  add_package(3, "twin", "", 1, "10");
  add_package(4, "twin", "", 1, "20");
  state_.blk_nm = "twin";
  // One new count is worked out from the last row, 20 + 1, and written to both. Adding to each row
  // by itself would give 11 and 21.
  store_.update_like_db();
  EXPECT_EQ(store_.read_db_blk_likes(3), "21");
  EXPECT_EQ(store_.read_db_blk_likes(4), "21");
}

}  // namespace
}  // namespace pondrix::testing
