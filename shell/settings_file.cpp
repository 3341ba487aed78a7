/*
 * Keeps settings as `key=value` lines of one text file. Reading parses the whole text into a map
 * and looks up one key; storing reads the text, changes or appends one line and writes everything
 * back atomically. Both find a line's key through key_of, so they agree on which lines are
 * settings.
 */
#include "shell/settings_file.h"

#include <vector>

namespace pondrix {
namespace {

constexpr uint64_t kMaxSettingsBytes = 64u << 10;

std::string_view trimmed(std::string_view s) {
  const size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const size_t last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

// The views point into `text`, which must outlive them. A final newline adds no empty line:
// "a=1\n" gives one line.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  }
  return lines;
}

// The key a line sets, or nothing for a comment, a blank line or one without `=`.
std::optional<std::string_view> key_of(std::string_view line) {
  const std::string_view content = trimmed(line);
  if (content.empty() || content.front() == '#') return std::nullopt;
  const size_t equals = content.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return trimmed(content.substr(0, equals));
}

}  // namespace

std::map<std::string, std::string> parse_settings(std::string_view text) {
  std::map<std::string, std::string> settings;
  for (const std::string_view line : lines_of(text)) {
    const auto key = key_of(line);
    if (!key || key->empty()) continue;
    // Splits at the first `=`, so "a=b=c" gives `a` the value "b=c". A repeated key keeps its last
    // value.
    settings[std::string(*key)] = trimmed(line.substr(line.find('=') + 1));
  }
  return settings;
}

std::string with_setting(std::string_view text, const std::string& key, const std::string& value) {
  const std::vector<std::string_view> lines = lines_of(text);
  size_t found = lines.size();
  // Runs on to the last match, the one parse_settings lets win; replacing an earlier duplicate
  // would leave the old value in force.
  for (size_t i = 0; i < lines.size(); i++)
    if (key_of(lines[i]) == key) found = i;
  std::string out;
  for (size_t i = 0; i < lines.size(); i++) {
    // Other lines, comments included, are copied as they stand.
    out += i == found ? key + "=" + value : std::string(lines[i]);
    out += '\n';
  }
  if (found == lines.size()) out += key + "=" + value + "\n";
  return out;
}

std::optional<std::string> stored_setting(const px::Files& files, const std::string& key) {
  const auto text = files.read(px::Root::settings, kSettingsFile, kMaxSettingsBytes);
  if (!text) return std::nullopt;
  const auto settings = parse_settings(*text);
  const auto it = settings.find(key);
  if (it == settings.end()) return std::nullopt;
  return it->second;
}

bool store_setting(px::Files& files, const std::string& key, const std::string& value) {
  const std::string text =
      files.read(px::Root::settings, kSettingsFile, kMaxSettingsBytes).value_or("");
  return files.write_atomic(px::Root::settings, kSettingsFile, with_setting(text, key, value));
}

}  // namespace pondrix
