// The system's preferred locale becomes the device language and the Accept-Language
// tag; what does not look like a language is left out, since it goes into a header.

#include "platform/backends/sdl/preferred_locale.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace px {
namespace {

TEST(PreferredLocale, LanguageAndRegionMakeTheTag) {
  struct Case {
    const char* language;
    const char* country;
    const char* tag;  // nullptr: not usable
  };
  const Case cases[] = {
      {"de", "DE", "de-DE"},
      {"EN", "gb", "en-GB"},
      {"es", "419", "es-419"},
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
    if (!c.tag) {
      EXPECT_FALSE(locale);
      continue;
    }
    ASSERT_TRUE(locale);
    EXPECT_EQ(locale->tag, c.tag);
    EXPECT_EQ(locale->language, std::string(c.tag).substr(0, locale->tag.find('-')));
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
  EXPECT_EQ(locale->tag, "de-AT");
}

}  // namespace
}  // namespace px
