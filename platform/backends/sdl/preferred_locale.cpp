/*
 * Turns SDL's list of preferred locales into one checked language code. The entries are tried in
 * the system's order, and the first whose language and region both pass the subtag check is taken.
 */
#include "platform/backends/sdl/preferred_locale.h"

#include <SDL_locale.h>
#include <SDL_stdinc.h>

#include <cctype>
#include <cstring>

namespace px {

namespace {

// Letters (and, for regions, digits such as "419") only, in lower case: no separator,
// no line break.
std::optional<std::string> subtag(const char* text, size_t min, size_t max, bool digits) {
  if (!text) return std::nullopt;
  const size_t n = std::strlen(text);
  if (n < min || n > max) return std::nullopt;
  std::string out;
  for (size_t i = 0; i < n; i++) {
    const auto c = static_cast<unsigned char>(text[i]);
    const bool ok = (c < 0x80 && std::isalpha(c)) || (digits && c < 0x80 && std::isdigit(c));
    if (!ok) return std::nullopt;
    out += static_cast<char>(std::tolower(c));
  }
  return out;
}

}  // namespace

std::optional<PreferredLocale> locale_from(const char* language, const char* country) {
  auto lang = subtag(language, 2, 8, false);
  if (!lang) return std::nullopt;
  // The region is checked but not returned. An absent or empty one is accepted, while a malformed
  // one rejects the whole entry: "de" with "DEU1" fails, as four characters are too many.
  if (country && *country && !subtag(country, 2, 3, true)) return std::nullopt;
  return PreferredLocale{*lang};
}

std::optional<PreferredLocale> preferred_locale() {
  SDL_Locale* list = SDL_GetPreferredLocales();
  if (!list) return std::nullopt;
  std::optional<PreferredLocale> found;
  for (const SDL_Locale* entry = list; entry->language && !found; entry++)
    found = locale_from(entry->language, entry->country);
  // The result holds its own copy of the text, so the list can go here.
  SDL_free(list);
  return found;
}

}  // namespace px
