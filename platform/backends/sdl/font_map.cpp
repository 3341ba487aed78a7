#include "platform/backends/sdl/font_map.h"

#include <strings.h>
#if !defined(PONDRIX_FONT_FOLDER)
#include <fontconfig/fontconfig.h>
#endif

#include <filesystem>
#include <map>
#include <memory>
#include <system_error>

#include "built_font_files.h"

namespace px {

namespace {

constexpr FontMapping kFontMap[] = {
    {"helvetica neue", "Liberation Sans", "Regular", "fonts-liberation2"},
    {"Chalkduster", "Cabin Sketch", "Regular", "fonts-cabinsketch"},
    {"Impact", "TeX Gyre Heros Cn", "Bold", "fonts-texgyre"},
    {kSystemBoldFont, "DejaVu Sans", "Bold", "fonts-dejavu-core"},
};

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The file the build found for the family, if it is still there.
std::optional<std::string> built_file(const FontMapping& m) {
  for (const BuiltFontFile& built : kBuiltFontFiles) {
    if (m.family != built.family || m.style != built.style || *built.file == '\0') continue;
    std::error_code ec;
    if (std::filesystem::is_regular_file(built.file, ec)) return std::string(built.file);
  }
  return std::nullopt;
}

#if defined(PONDRIX_FONT_FOLDER)
// Without fontconfig (the browser, devices): the files found when built, else the
// folder the build names, holding "<family>-<style>.ttf".
std::optional<std::string> look_up(const FontMapping& m) {
  if (auto file = built_file(m)) return file;
  const std::string file = std::string(PONDRIX_FONT_FOLDER) + "/" + std::string(m.family) + "-" +
                           std::string(m.style) + ".ttf";
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  return file;
}
#else
struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// True when one of the families fontconfig gives for the match is the one asked for.
bool has_family(FcPattern* match, std::string_view family) {
  FcChar8* value = nullptr;
  for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &value) == FcResultMatch; i++)
    if (same_name(reinterpret_cast<const char*>(value), family)) return true;
  return false;
}

std::optional<std::string> look_up(const FontMapping& m) {
  if (auto file = built_file(m)) return file;
  std::string family(m.family), style(m.style);
  Pattern pattern(FcPatternCreate());
  if (!pattern) return std::nullopt;
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddString(pattern.get(), FC_STYLE, reinterpret_cast<const FcChar8*>(style.c_str()));
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
  if (!match || result != FcResultMatch || !has_family(match.get(), m.family)) return std::nullopt;
  FcChar8* file = nullptr;
  if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(file));
}

#endif

}  // namespace

std::span<const FontMapping> font_map() {
  return kFontMap;
}

const FontMapping& font_mapping(std::string_view name) {
  for (const auto& m : kFontMap)
    if (same_name(m.name, name)) return m;
  return kFontMap[0];
}

std::optional<std::string> font_file(std::string_view name) {
  static std::map<std::string_view, std::optional<std::string>> found;
  const FontMapping& m = font_mapping(name);
  auto it = found.find(m.name);
  if (it == found.end()) it = found.emplace(m.name, look_up(m)).first;
  return it->second;
}

}  // namespace px

#if defined(__SANITIZE_ADDRESS__)
// fontconfig leaks a little while it parses the system's configuration, once per
// process; the leak checker is told so that it reports only ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
#endif
