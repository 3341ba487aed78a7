// The demo packages are author folders for the content service's add-package command. Each must
// follow the folder format: numbered question folders with their caption and every picture at
// the size the reading screens draw it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "tests/resources/picture_file.h"

namespace resource_tests {
namespace {

struct Expected {
  std::string name;
  int width;
  int height;
};

std::vector<Expected> question_pictures() {
  std::vector<Expected> list = {{"index.png", 140, 140},
                                {"bg.jpg", 768, 1024},
                                {"question.png", 768, 924},
                                {"truth.jpg", 768, 5000}};
  for (int k = 1; k <= 6; ++k) list.push_back({"pondrix" + std::to_string(k) + ".png", 768, 824});
  return list;
}

void expect_picture(const std::filesystem::path& file, int width, int height) {
  SCOPED_TRACE(file.string());
  const auto picture = read_picture(file);
  ASSERT_TRUE(picture.has_value()) << IMG_GetError();
  EXPECT_EQ(picture->width, width);
  EXPECT_EQ(picture->height, height);
}

void expect_question(const std::filesystem::path& dir) {
  SCOPED_TRACE(dir.string());
  const std::string caption = read_text(dir / "question.txt");
  EXPECT_FALSE(caption.empty());
  EXPECT_EQ(caption.find('\n'), std::string::npos) << "the caption is one line";
  EXPECT_EQ(caption.substr(caption.size() - 2), " ?");
  for (const Expected& e : question_pictures()) expect_picture(dir / e.name, e.width, e.height);
  int pairs = 0;
  for (int k = 1; k <= 6; ++k) {
    const std::string stem = "pondrix" + std::to_string(k);
    const bool small = std::filesystem::exists(dir / (stem + "_small.png"));
    // A thumbnail without its large picture, or the other way round, shows nothing.
    ASSERT_EQ(small, std::filesystem::exists(dir / (stem + "_large.jpg"))) << stem;
    if (!small) continue;
    ++pairs;
    expect_picture(dir / (stem + "_small.png"), 150, 150);
    expect_picture(dir / (stem + "_large.jpg"), 520, 834);
  }
  EXPECT_GE(pairs, 1);
  EXPECT_LT(pairs, 6) << "some pondrixes should come without a thumbnail";
}

TEST(DemoPackages, AuthorFoldersFollowTheFormat) {
  for (const char* name : {"sea", "sky"}) {
    SCOPED_TRACE(name);
    const auto root = kDemoPackages / name;
    const auto manifest = nlohmann::json::parse(read_text(root / "package.json"), nullptr, false);
    ASSERT_TRUE(manifest.is_object());
    EXPECT_EQ(manifest.value("name", ""), name);
    expect_picture(root / "list.png", 569, 627);
    for (int n = 1; n <= 3; ++n) expect_question(root / ("q" + std::to_string(n)));
    EXPECT_FALSE(std::filesystem::exists(root / "q4"));
  }
}

}  // namespace
}  // namespace resource_tests
