// The system's preferred locale becomes the device language; an entry that does not
// look like a locale is left out, since its language goes into a request body.

#include "platform/backends/sdl/preferred_locale.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace px {
namespace {

TEST(PreferredLocale, AnEntryWithAPlainLanguageAndRegionGivesTheLanguage) {
  struct Case {
    const char* language;
    const char* country;
    const char* expected;  // nullptr: not usable
  };
  const Case cases[] = {
      {"de", "DE", "de"},
      {"EN", "gb", "en"},
      {"es", "419", "es"},
      {"fr", nullptr, "fr"},
      {"fr", "", "fr"},
      {"", "US", nullptr},
      {nullptr, "US", nullptr},
      {"e", nullptr, nullptr},
      {"en\r\nX-Evil: 1", nullptr, nullptr},
      {"en", "US\r\n", nullptr},
      {"en", "U S", nullptr},
      {"toolonglanguage", nullptr, nullptr},
      {"d\xc3\xa9", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language ? c.language : "(null)");
    auto locale = locale_from(c.language, c.country);
    if (!c.expected) {
      EXPECT_FALSE(locale);
      continue;
    }
    ASSERT_TRUE(locale);
    EXPECT_EQ(locale->language, c.expected);
  }
}

TEST(PreferredLocale, TheDesktopsLanguageIsRead) {
  // SDL reads the POSIX locale variables on Linux; LANGUAGE lists the preferences.
  ::setenv("LANGUAGE", "", 1);
  ::setenv("LC_ALL", "", 1);
  ::setenv("LC_MESSAGES", "", 1);
  ::setenv("LANG", "de_AT.UTF-8", 1);
  auto locale = preferred_locale();
  ASSERT_TRUE(locale);
  EXPECT_EQ(locale->language, "de");
}

}  // namespace
}  // namespace px
