// The information page writes the web site's address from the site setting onto the band of
// its picture, inside the zone that opens the site; an address too long for it is cut short.

#include <gtest/gtest.h>

#include <string>

#include "tests/contest/contest_fixture.h"
#include "tests/support/grown_up_gate_steps.h"

namespace pondrix::test {
namespace {

using InformationPageAddress = ContestTest;

TEST_F(InformationPageAddress, ShowsTheSiteSettingInsideTheTapZone) {
  const std::string addresses[] = {
      kSiteUrl,
      "https://x.test/",
      "https://a-rather-long-host-name-for-a-picture-book.test/about/the/app/and/its/makers",
  };
  for (const std::string& url : addresses) {
    SCOPED_TRACE(url);
    h.app().settings.site_url = url;
    h.go("info_page", px::Slide::from_right);
    h.advance(1000);
    const auto address = h.find_name("site_address");
    ASSERT_TRUE(address);
    const std::string shown = address->text_label().value_or("");
    if (url.size() < 60) {
      EXPECT_EQ(shown, url);
    } else {
      const std::string ellipsis = "\u2026";
      ASSERT_GT(shown.size(), ellipsis.size() + 20) << shown;
      EXPECT_EQ(shown.substr(shown.size() - ellipsis.size()), ellipsis);
      EXPECT_EQ(url.substr(0, shown.size() - ellipsis.size()),
                shown.substr(0, shown.size() - ellipsis.size()));
    }
    // The zone: 400 by 40, centred, from 170 to 130 above the bottom (y 854 to 894).
    const px::Box box = address->world_bounds();
    EXPECT_GE(box.x, 184);
    EXPECT_LE(box.x + box.w, 584);
    EXPECT_GE(box.y, 854);
    EXPECT_LE(box.y + box.h, 894);
    EXPECT_NEAR(box.x + box.w / 2, 384, 1);
    EXPECT_GT(box.w, 0);
    opened_urls();
    h.tap(box.x + box.w / 2, box.y + box.h / 2);
    ASSERT_TRUE(pass_grown_up_gate(h));
    h.advance(100);
    EXPECT_EQ(opened_urls(), std::vector<std::string>{url}) << "the address opens what it shows";
    h.go("index_menu2");
  }
}

}  // namespace
}  // namespace pondrix::test
