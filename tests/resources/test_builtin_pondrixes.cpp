// The pondrix pager counts a built-in question's pondrixes as pdx1.png, pdx2.png, ... up to the
// first missing one, at most seven. The resources must give every question between four and
// seven without a gap, and not all the same, so that the pager's bound is exercised.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/resources/picture_file.h"

namespace resource_tests {
namespace {

std::filesystem::path pondrix(const std::string& folder, int k) {
  return kResources / "Free Ch Img" / folder / ("pdx" + std::to_string(k) + ".png");
}

int leading_count(const std::string& folder) {
  int k = 0;
  while (std::filesystem::exists(pondrix(folder, k + 1))) ++k;
  return k;
}

TEST(BuiltinPondrixes, EachQuestionHasFourToSevenWithoutGaps) {
  std::set<int> counts;
  for (const char* folder : kBuiltinFolders) {
    SCOPED_TRACE(folder);
    const int count = leading_count(folder);
    EXPECT_GE(count, 4);
    EXPECT_LE(count, 7);
    // A picture after the first gap would be invisible to the pager: none may exist.
    for (int k = count + 2; k <= 12; ++k) EXPECT_FALSE(std::filesystem::exists(pondrix(folder, k)));
    for (int k = 1; k <= count; ++k) {
      const auto picture = read_picture(pondrix(folder, k));
      ASSERT_TRUE(picture.has_value()) << k;
      EXPECT_EQ(picture->width, 718);
      EXPECT_EQ(picture->height, 824);
    }
    counts.insert(count);
  }
  EXPECT_TRUE(counts.contains(4) && counts.contains(7))
      << "the shortest and the longest pager should both occur";
}

}  // namespace
}  // namespace resource_tests
