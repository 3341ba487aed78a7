// Picture kinds and sizes are read from the headers as encoders write them.

#include <gtest/gtest.h>

#include "service/image_header.h"
#include "tests/service/author_folder_builder.h"

namespace pondrix::content::test {
namespace {

TEST(PictureHeaderTest, ReadsPngAndJpegSizes) {
  const auto png = read_image_header(png_picture(569, 627));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->kind, ImageKind::kPng);
  EXPECT_EQ(png->width, 569u);
  EXPECT_EQ(png->height, 627u);

  // 768 is 0x0300 and 5000 is 0x1388, so a reader that drops or swaps a byte of either size fails.
  const auto jpeg = read_image_header(jpeg_picture(768, 5000, "with a comment first"));
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(jpeg->kind, ImageKind::kJpeg);
  EXPECT_EQ(jpeg->width, 768u);
  EXPECT_EQ(jpeg->height, 5000u);
}

TEST(PictureHeaderTest, ReadsProgressiveJpegAfterTablesAndFillBytes) {
  std::string jpeg = jpeg_picture(520, 834);
  // A quantisation table and a fill byte before the frame, and a progressive frame.
  const std::string table = std::string("\xFF\xDB\x00\x04\x00\x01", 6) + "\xFF";
  // Offset 2 is just behind the start-of-image marker.
  jpeg.insert(2, table);
  jpeg[jpeg.find("\xFF\xC0") + 1] = '\xC2';
  const auto info = read_image_header(jpeg);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->width, 520u);
  EXPECT_EQ(info->height, 834u);
}

TEST(PictureHeaderTest, RefusesWhatIsNoPictureOrIsCutShort) {
  const std::string png = png_picture(10, 10);
  const std::string jpeg = jpeg_picture(10, 10);
  // The PNG cut at 20 bytes ends after the width and before the height. The last two inputs are a
  // scan without a frame and a segment of length 0, less than its own length field.
  for (const std::string& bytes :
       {std::string(), std::string("hello"), png.substr(0, 20), jpeg.substr(0, 10),
        png_picture(0, 10), jpeg_picture(10, 0), std::string("\xFF\xD8\xFF\xDA\x00\x02", 6),
        std::string("\xFF\xD8\xFF\xE0\x00\x00", 6)}) {
    EXPECT_FALSE(read_image_header(bytes)) << bytes.size();
  }
}

}  // namespace
}  // namespace pondrix::content::test
