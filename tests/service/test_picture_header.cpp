// Picture kinds and sizes are read from the headers as encoders write them, and only
// pictures that decode whole pass the authoring tool's picture check.

#include <gtest/gtest.h>

#include "platform/picture_header.h"
#include "service/authoring/picture_rules.h"
#include "tests/service/author_folder_builder.h"

namespace pondrix::content::test {
namespace {

using px::PictureKind;
using px::read_picture_header;

// The bare header and the whole picture must give the same answer, so the size comes from the
// leading bytes alone and needs no decoding. Width and height differ in each case, so swapping
// them would fail.
TEST(PictureHeaderTest, ReadsPngAndJpegSizes) {
  for (const std::string& png : {png_header(569, 627), png_picture(569, 627, "list")}) {
    const auto info = read_picture_header(png);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->kind, PictureKind::png);
    EXPECT_EQ(info->width, 569u);
    EXPECT_EQ(info->height, 627u);
  }
  for (const std::string& jpeg :
       {jpeg_header(768, 5000, "with a comment first"), jpeg_picture(768, 5000, "truth")}) {
    const auto info = read_picture_header(jpeg);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->kind, PictureKind::jpeg);
    EXPECT_EQ(info->width, 768u);
    EXPECT_EQ(info->height, 5000u);
  }
}

TEST(PictureHeaderTest, ReadsProgressiveJpegAfterTablesRestartsAndFillBytes) {
  std::string jpeg = jpeg_header(520, 834);
  // A quantisation table, a stray restart marker and a fill byte before the frame, and
  // a progressive frame.
  const std::string table = std::string("\xFF\xDB\x00\x04\x00\x01", 6) + "\xFF\xD3" + "\xFF";
  // Offset 2 is just past the two-byte start-of-image marker. The explicit length 6 keeps the
  // table's zero bytes, which would otherwise end the literal. Its length field, 4, counts itself
  // and two payload bytes, while the restart marker after it has no length to skip by.
  jpeg.insert(2, table);
  // Changes only the marker code after 0xFF, from baseline (C0) to progressive (C2); the size
  // fields stay as they were.
  jpeg[jpeg.find("\xFF\xC0") + 1] = '\xC2';
  const auto info = read_picture_header(jpeg);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->width, 520u);
  EXPECT_EQ(info->height, 834u);
}

TEST(PictureHeaderTest, RefusesWhatIsNoPictureOrIsCutShort) {
  const std::string png = png_header(10, 10);
  const std::string jpeg = jpeg_header(10, 10);
  // Twenty PNG bytes hold the signature, chunk length, chunk type and width, but no height.
  // 0x80000000 is one above the largest side PNG allows. The last two strings are a scan that
  // comes before any frame, and a segment whose length 0 is less than the two bytes the length
  // field itself takes.
  for (const std::string& bytes :
       {std::string(), std::string("hello"), png.substr(0, 20), jpeg.substr(0, 10),
        png_header(0, 10), jpeg_header(10, 0), png_header(0x80000000u, 1),
        std::string("\xFF\xD8\xFF\xDA\x00\x02", 6), std::string("\xFF\xD8\xFF\xE0\x00\x00", 6)}) {
    EXPECT_FALSE(read_picture_header(bytes)) << bytes.size();
  }
}

TEST(PictureHeaderTest, BoundsHoldTheLargestRealPictureAndNoHugeOne) {
  struct Case {
    uint32_t width, height;
    bool within;
  };
  // The cases pin two limits: a side of 16384 and an area of 16777216 pixels. 1024x16384 meets
  // both exactly, and 4096x4097 has short sides but is 4096 pixels over. 16385x1 is refused for
  // its side alone.
  for (const Case& c : {Case{768, 5000, true}, Case{1536, 10000, true}, Case{1, 16384, true},
                        Case{1024, 16384, true}, Case{1025, 16384, false}, Case{16384, 1, true},
                        Case{16385, 1, false}, Case{1, 16385, false}, Case{4096, 4097, false},
                        Case{30000, 30000, false}, Case{0xFFFFu, 0xFFFFu, false}}) {
    EXPECT_EQ(px::within_picture_bounds({PictureKind::png, c.width, c.height}), c.within)
        << c.width << "x" << c.height;
  }
}

TEST(PictureHeaderTest, JpegIsCompleteOnlyWithItsEndOfImage) {
  const std::string jpeg = jpeg_picture(64, 48, "small");
  EXPECT_TRUE(px::jpeg_data_complete(jpeg));
  EXPECT_TRUE(px::jpeg_data_complete(jpeg + "trailing bytes"));
  const size_t scan = jpeg.find("\xFF\xDA");
  // Stops here if no scan is found, since npos as a cut would keep the whole picture.
  ASSERT_NE(scan, std::string::npos);
  // The cuts leave only the start marker, everything before the scan, a little from the scan on,
  // all but the two-byte end marker, and all but its last byte.
  for (size_t cut : {size_t{2}, scan, scan + 20, jpeg.size() - 2, jpeg.size() - 1}) {
    EXPECT_FALSE(px::jpeg_data_complete(jpeg.substr(0, cut))) << cut;
  }
}

// Pictures whose header is right but that the app could not show.
struct UndrawablePicture {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* label;
  std::string bytes;
  PictureRule rule;
};

// Keeps the first keep bytes and overwrites the rest, leaving the size unchanged. The fixed seed
// gives the same bytes on every run, and the top byte of the state is used because the low bits of
// such a generator repeat quickly.
std::string with_random_body(std::string picture, size_t keep) {
  uint32_t state = 12345;
  for (size_t i = keep; i < picture.size(); ++i) {
    state = state * 1103515245u + 12345u;
    picture[i] = static_cast<char>(state >> 24);
  }
  return picture;
}

class UndrawablePictureTest : public ::testing::TestWithParam<UndrawablePicture> {};

TEST_P(UndrawablePictureTest, IsRefusedThoughItsHeaderIsRight) {
  const UndrawablePicture& c = GetParam();
  // The header alone states the kind and size the rule asks for.
  const auto header = read_picture_header(c.bytes);
  // Together with the checks below, this shows that the refusal comes from the picture's body, not
  // from a wrong kind or size.
  ASSERT_TRUE(header);
  EXPECT_EQ(header->kind, c.rule.kind);
  EXPECT_EQ(header->width, c.rule.width);
  EXPECT_EQ(header->height, c.rule.height);
  const auto why = picture_problem(c.bytes, c.rule);
  ASSERT_TRUE(why) << "published";
  EXPECT_NE(why->find("cannot be shown"), std::string::npos) << *why;
}

const PictureRule kQuestion{"question.png", PictureKind::png, 768, 924};
const PictureRule kBackground{"bg.jpg", PictureKind::jpeg, 768, 1024};

// 33 bytes are the PNG signature (8) and the whole header chunk (25), so the header still reads
// correctly with nothing or noise after it. JpegWithoutEnd drops just the two-byte end marker.
INSTANTIATE_TEST_SUITE_P(
    Pictures, UndrawablePictureTest,
    ::testing::Values(
        UndrawablePicture{"PngHeaderOnly", png_picture(768, 924).substr(0, 33), kQuestion},
        UndrawablePicture{"PngRandomBody", with_random_body(png_picture(768, 924), 33), kQuestion},
        UndrawablePicture{"PngCutShort", png_picture(768, 924).substr(0, 200), kQuestion},
        UndrawablePicture{"JpegBareFrameHeader", jpeg_header(768, 1024), kBackground},
        UndrawablePicture{"JpegCutAt1000", jpeg_picture(768, 1024).substr(0, 1000), kBackground},
        UndrawablePicture{"JpegWithoutEnd",
                          jpeg_picture(768, 1024).substr(0, jpeg_picture(768, 1024).size() - 2),
                          kBackground}),
    [](const ::testing::TestParamInfo<UndrawablePicture>& picture_info) {
      return picture_info.param.label;
    });

// Uses the same rules as the refused pictures, so a check that refused everything would fail here.
TEST(PictureProblemTest, PicturesThatDecodeWholePass) {
  EXPECT_FALSE(picture_problem(png_picture(768, 924, "q"), kQuestion));
  EXPECT_FALSE(picture_problem(jpeg_picture(768, 1024, "bg"), kBackground));
}

}  // namespace
}  // namespace pondrix::content::test
