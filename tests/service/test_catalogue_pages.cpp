// The catalogue as get_block.php sends it: windows of the records after an id, bounded
// in count and in bytes, that together hold every listed package once, in id order.

#include "service/http/catalogue_pages.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace pondrix::content::test {
namespace {

using nlohmann::json;

// Builds catalogues from records with chosen ids and picture sizes, then compares the ids on the
// pages they yield. The length of the picture text steers a page's byte size. A page is asked for
// by the id it follows, and its body is either a JSON array or the plain text that ends a walk.
PackageRecord package(int64_t id, size_t picture_bytes) {
  return {id, "p" + std::to_string(id), std::string(picture_bytes, 'A'), 0, 0};
}

std::vector<std::string> ids_of(const std::string& page) {
  std::vector<std::string> ids;
  // The end marker is not JSON and would make parse throw, so it counts as an empty page.
  if (page == "no data") return ids;
  for (const json& record : json::parse(page)) ids.push_back(record["id"]);
  return ids;
}

using Ids = std::vector<std::string>;

TEST(CataloguePagesTest, APageHoldsTheRecordsAfterTheIdUpToTheCountBound) {
  const CataloguePages pages({package(3, 10), package(4, 10), package(7, 10), package(9, 10)},
                             {.max_records = 2, .max_bytes = 4096});
  EXPECT_EQ(ids_of(*pages.page_after(std::nullopt)), (Ids{"3", "4"}));
  EXPECT_EQ(ids_of(*pages.page_after(-50)), (Ids{"3", "4"}));
  EXPECT_EQ(ids_of(*pages.page_after(4)), (Ids{"7", "9"}));
  // Id 5 is not in the catalogue; the page starts at the next higher one, 7.
  EXPECT_EQ(ids_of(*pages.page_after(5)), (Ids{"7", "9"}));
  EXPECT_EQ(ids_of(*pages.page_after(7)), (Ids{"9"}));
  EXPECT_EQ(*pages.page_after(9), "no data");
  EXPECT_EQ(*CataloguePages({}).page_after(std::nullopt), "no data");
}

TEST(CataloguePagesTest, APageStaysWithinTheByteBoundAndARecordTooLargeForAnyIsLeftOut) {
  const PageBounds bounds{.max_records = 100, .max_bytes = 1000};
  // Two 400-byte pictures fit in 1000 bytes, a third does not. The 2000-byte one exceeds the bound
  // alone, so four of the five records stay.
  const CataloguePages pages(
      {package(3, 400), package(4, 400), package(5, 2000), package(6, 400), package(7, 10)},
      bounds);
  EXPECT_EQ(pages.size(), 4u);
  Ids walked;
  std::optional<int64_t> after;
  // Bounded, so that an id that fails to advance ends in a failed comparison and not an endless
  // loop.
  for (int page = 0; page < 10; ++page) {
    const std::string body = *pages.page_after(after);
    if (body == "no data") break;
    EXPECT_LE(body.size(), bounds.max_bytes);
    const Ids ids = ids_of(body);
    walked.insert(walked.end(), ids.begin(), ids.end());
    after = std::stoll(ids.back());
  }
  EXPECT_EQ(walked, (Ids{"3", "4", "6", "7"}));
  EXPECT_EQ(ids_of(*pages.page_after(std::nullopt)), (Ids{"3", "4"}));
}

}  // namespace
}  // namespace pondrix::content::test
