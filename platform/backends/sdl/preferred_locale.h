#pragma once
// The user's language as the system reports it (SDL_GetPreferredLocales: the desktop's
// LANG and LANGUAGE, the phone's settings), for the device information and the
// Accept-Language header.

#include <optional>
#include <string>

namespace px {

struct PreferredLocale {
  std::string language;  // "de"
  std::string tag;       // "de-DE", or "de" when no region is given
};

// The locale made of one SDL entry; nothing when the language is not 2 to 8 ASCII
// letters or the region not 2 or 3 letters or digits, since it goes into a header.
std::optional<PreferredLocale> locale_from(const char* language, const char* country);

// The first usable entry of the system's preference list; nothing when it has none.
std::optional<PreferredLocale> preferred_locale();

}  // namespace px
