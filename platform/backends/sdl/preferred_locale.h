#pragma once
// The user's language as the system reports it (SDL_GetPreferredLocales: the desktop's
// LANG and LANGUAGE, the phone's settings), for the device information.

#include <optional>
#include <string>

namespace px {

struct PreferredLocale {
  std::string language;  // "de", lower case
};

// The locale made of one SDL entry; nothing when the language is not 2 to 8 ASCII
// letters or the region not 2 or 3 letters or digits: such an entry is no locale, and
// the language goes into a request body.
std::optional<PreferredLocale> locale_from(const char* language, const char* country);

// The first usable entry of the system's preference list; nothing when it has none.
std::optional<PreferredLocale> preferred_locale();

}  // namespace px
