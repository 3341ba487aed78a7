#pragma once
// The one table from the font names the screens ask for to free fonts from Debian's
// font packages. fontconfig finds the file of exactly that family and style; its own
// fallback for the original names would pick unrelated fonts, so it is never asked
// for them.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace px {

// The name screens use for the system's bold font.
inline constexpr std::string_view kSystemBoldFont = "system bold";

struct FontMapping {
  std::string_view name;     // as the screens ask for it (matched ignoring case)
  std::string_view family;   // the free font's family, as fontconfig knows it
  std::string_view style;    // "Regular", "Bold"
  std::string_view package;  // the Debian package that ships it
};

std::span<const FontMapping> font_map();

// The mapping for `name`; a name that is not in the table gets the first entry
// that serves as the body font ("helvetica neue").
const FontMapping& font_mapping(std::string_view name);

// The font file of the mapping's exact family and style, looked up once and kept;
// nothing when that family is not installed.
std::optional<std::string> font_file(std::string_view name);

}  // namespace px
