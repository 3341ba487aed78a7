/*
 * Judges an archive entry by its stored name and attributes alone, without touching the disk. The
 * name check returns the first problem found as text, testing the whole name before its
 * components; the kind check compares the trailing slash with the Unix file type. A refused name
 * can hold any bytes, so it is escaped and shortened for messages.
 */
#include "platform/zip_entry_rules.h"

#include <sys/stat.h>

#include <cstdio>

namespace px {
namespace {

constexpr size_t kMaxComponent = 255;  // the usual file-system limit for one name
constexpr uint8_t kMadeOnUnix = 3;
constexpr size_t kPrintableLength = 80;

bool is_control(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

// Reads name[0], so the name must not be empty; the caller checks that first. Setting bit 0x20
// folds case: 'C' (0x43) becomes 'c' (0x63).
bool has_drive_letter(std::string_view name) {
  const auto c = static_cast<unsigned char>(name[0]);
  return name.size() >= 2 && name[1] == ':' && ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
}

std::optional<std::string> component_problem(std::string_view part) {
  if (part.empty()) return "empty path component";
  if (part == ".") return "\".\" path component";
  if (part == "..") return "\"..\" path component";
  if (part.size() > kMaxComponent) return "path component too long";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> zip_name_problem(std::string_view name) {
  if (name.empty()) return "empty name";
  if (name.front() == '/') return "absolute path";
  if (has_drive_letter(name)) return "drive letter";
  for (unsigned char c : name) {
    if (is_control(c)) return "control character in name";
    if (c == '\\') return "backslash in name";
  }
  // Only one slash is dropped: "a/" passes as "a", while "a//" becomes "a/" and fails on its empty
  // last component.
  if (name.back() == '/') name.remove_suffix(1);
  while (true) {
    const size_t slash = name.find('/');
    if (auto problem = component_problem(name.substr(0, slash))) return problem;
    if (slash == std::string_view::npos) return std::nullopt;
    name.remove_prefix(slash + 1);
  }
}

std::optional<ZipEntryKind> zip_entry_kind(std::string_view name, uint8_t made_on,
                                           uint32_t external_attributes, std::string& problem) {
  const auto by_name =
      !name.empty() && name.back() == '/' ? ZipEntryKind::folder : ZipEntryKind::file;
  // Attributes of entries made elsewhere carry no file type worth trusting.
  const auto type = made_on == kMadeOnUnix ? (external_attributes >> 16) & S_IFMT : 0;
  // Without a file type the trailing slash decides alone. Unix attributes keep the mode in the
  // upper 16 bits: 0x81A40000 gives mode 0100644, a regular file.
  if (type == 0) return by_name;
  if (type == S_IFLNK) {
    problem = "symbolic link";
    return std::nullopt;
  }
  if (type != S_IFREG && type != S_IFDIR) {
    problem = "neither a file nor a folder";
    return std::nullopt;
  }
  if ((type == S_IFDIR) != (by_name == ZipEntryKind::folder)) {
    problem = "file type contradicts the name";
    return std::nullopt;
  }
  return by_name;
}

std::string printable_zip_name(std::string_view name) {
  std::string out = "\"";
  // The limit counts bytes of the raw name, so escapes can make the result longer: 80 newlines
  // print as 320 characters.
  for (unsigned char c : name.substr(0, kPrintableLength)) {
    if (is_control(c) || c == '"' || c == '\\') {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  if (name.size() > kPrintableLength) out += "...";
  return out + "\"";
}

}  // namespace px
