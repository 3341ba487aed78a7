// Every picture that a screen draws at a fixed size or lays out around must exist under its
// exact name and decode at that size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/resources/picture_file.h"

namespace resource_tests {
namespace {

// A picture's path below kResources and the exact size it must decode to.
struct Expected {
  std::string path;
  int width;
  int height;
};

std::vector<Expected> chrome_and_backdrops() {
  std::vector<Expected> list = {
      {"images/fott_back.png", 778, 80},    {"images/fott_back2.png", 783, 100},
      {"images/babk_ic6.png", 80, 70},      {"images/babk_ic_over.png", 80, 70},
      {"images/forward_ic6.png", 80, 70},   {"images/forward_ic_over.png", 80, 70},
      {"images/home_ic7.png", 85, 75},      {"images/home_ic_over.png", 85, 75},
      {"images/info.png", 75, 65},          {"images/info_o.png", 75, 65},
      {"images/sound22.png", 90, 80},       {"images/mute22.png", 90, 80},
      {"images/like42.png", 80, 70},        {"images/like4_over.png", 80, 70},
      {"images/truthis.png", 464, 76},      {"cloud_red2.png", 500, 200},
      {"cloud_blue3.png", 500, 200},        {"close2.png", 100, 100},
      {"conti_but.png", 310, 85},           {"tmp back/newbdg.jpg", 768, 1024},
      {"tmp back/synck_bg.jpg", 768, 1024}, {"images/pdxcontest.jpg", 768, 1024},
      {"pdx-info.jpg", 768, 1024},
  };
  // The numbers jump from 7 to 9, so no strip 8 is looked for here.
  for (int strip : {1, 2, 3, 4, 5, 6, 7, 9, 10}) {
    list.push_back({"index_option2/" + std::to_string(strip) + ".jpg", 768, 200});
  }
  for (int k = 1; k <= 12; ++k) {
    list.push_back({"splace_scrren_img/" + std::to_string(k) + ".png", 261, 256});
  }
  for (const char* kid : {"kid77.png", "kid22.png", "kid444.png", "kid33.png"}) {
    list.push_back({std::string("splace_scrren_img/") + kid, 170, 150});
  }
  return list;
}

// Lists the pictures whose size is the same for all built-in questions. The index pictures are
// numbered by the position of the folder in kBuiltinFolders, so reordering that array pairs
// folders with other numbers: Zebra goes with ch1.png and hedgehogs, the eleventh, with ch11.png.
std::vector<Expected> builtin_questions() {
  std::vector<Expected> list;
  int number = 1;
  for (const char* folder : kBuiltinFolders) {
    const std::string dir = std::string("Free Ch Img/") + folder + "/";
    list.push_back({dir + "background.png", 768, 1024});
    list.push_back({dir + "home.png", 768, 874});
    list.push_back({dir + "truth1.png", 768, 3000});
    // Just the first pondrix is listed, since the number of further ones differs between
    // questions.
    list.push_back({dir + "pdx1.png", 718, 824});
    list.push_back({"Free Ch Img/Index Img/ch" + std::to_string(number++) + ".png", 140, 140});
  }
  return list;
}

// A wrong size is recorded and the loop goes on, but a picture that is missing or does not decode
// ends the list there, because ASSERT_TRUE returns from this function. Pictures after it stay
// unchecked until that one loads.
void expect_sizes(const std::vector<Expected>& list) {
  for (const Expected& e : list) {
    SCOPED_TRACE(e.path);
    const auto picture = read_picture(kResources / e.path);
    ASSERT_TRUE(picture.has_value()) << IMG_GetError();
    EXPECT_EQ(picture->width, e.width);
    EXPECT_EQ(picture->height, e.height);
  }
}

TEST(PictureSizes, ChromeBackdropsStripsAndIntroWall) {
  expect_sizes(chrome_and_backdrops());
}

TEST(PictureSizes, BuiltinQuestionFolders) {
  expect_sizes(builtin_questions());
}

TEST(PictureSizes, AnswerCloudTapAreaPictureIsTiny) {
  // The tap areas stretch it to 130x70 and 150x90 at 0.01 opacity; anything small will do.
  const auto picture = read_picture(kResources / "back_but.png");
  // Must stay an ASSERT: the lines below dereference the optional.
  ASSERT_TRUE(picture.has_value());
  EXPECT_LE(picture->width, 64);
  EXPECT_LE(picture->height, 64);
}

}  // namespace
}  // namespace resource_tests
