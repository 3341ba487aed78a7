#pragma once
// The user's settings file, settings.conf in the settings folder: plain `key=value`
// lines, `#` comments and blank lines. The app's built-in settings (Settings) may be
// given there by their option's name (service_url for --service-url), and the reader's
// own choices (read_aloud) are kept there. A change rewrites only its own line, so
// whatever else the user wrote stays as it was.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace pondrix {

inline constexpr const char* kSettingsFile = "settings.conf";

// Every key with its value, both without the spaces around them; a later line of a key
// wins. Lines without `=` are left out.
std::map<std::string, std::string> parse_settings(std::string_view text);

// The text with the key's line (its last) set to `key=value`, or the line added.
std::string with_setting(std::string_view text, const std::string& key, const std::string& value);

std::optional<std::string> stored_setting(const px::Files& files, const std::string& key);
// False when the file could not be written; it then stays as it was.
bool store_setting(px::Files& files, const std::string& key, const std::string& value);

}  // namespace pondrix
