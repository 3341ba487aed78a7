#pragma once
// Which ZIP entries may be extracted at all, judged from the entry alone: its stored
// name and its file type. Names become paths below the destination folder, so only
// plain relative names are accepted, and only regular files and folders.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace px {

enum class ZipEntryKind { file, folder };

// Why the raw stored name cannot be extracted, or nullopt when it can: empty,
// absolute ("/x", "C:x"), holding a backslash, NUL or other control character, or a
// component that is empty ("a//b"), "." or "..", or longer than a file name may be.
// A folder's name ends in one '/'.
std::optional<std::string> zip_name_problem(std::string_view name);

// The entry's kind, from its name's trailing '/' and, for entries made on unix, the
// file type in its external attributes; nullopt with `problem` set for links, devices,
// pipes and for a type that contradicts the name.
std::optional<ZipEntryKind> zip_entry_kind(std::string_view name, uint8_t made_on,
                                           uint32_t external_attributes, std::string& problem);

// The name quoted for a message, control characters escaped and long names cut.
std::string printable_zip_name(std::string_view name);

}  // namespace px
