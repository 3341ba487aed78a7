#pragma once
// Where the app keeps its files when no option names a folder.

#include <filesystem>
#include <optional>
#include <string>

namespace pondrix {

// The user's app data folder (made when missing); nothing when the system has none.
std::optional<std::filesystem::path> default_documents_dir();

// A folder of this user's own, `pondrix-<uid>` under $TMPDIR or /tmp, made when
// missing; nothing (with `problem` set) when it cannot be made or belongs to someone else.
std::optional<std::filesystem::path> default_temp_dir(std::string& problem);

}  // namespace pondrix
