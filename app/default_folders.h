#pragma once
// Where the app keeps its files when no option names a folder: the XDG base
// directories, as a desktop expects.

#include <filesystem>
#include <optional>
#include <string>

namespace pondrix {

// The folder `pondrix` under $XDG_CONFIG_HOME (default ~/.config), holding
// settings.conf; nothing when neither it nor $HOME is set.
std::optional<std::filesystem::path> default_settings_dir();

// The folder `pondrix` under $XDG_DATA_HOME (default ~/.local/share); nothing when
// neither it nor $HOME is set. Earlier releases kept the documents in Pondrix/pondrix
// there: a folder found only there is moved over whole (one rename, so nothing is lost
// if the app is stopped), and where it cannot be moved it goes on being used.
std::optional<std::filesystem::path> default_documents_dir();

// A folder of this user's own, `pondrix-<uid>` under $TMPDIR or /tmp, made when
// missing; nothing (with `problem` set) when it cannot be made or belongs to someone else.
std::optional<std::filesystem::path> default_temp_dir(std::string& problem);

}  // namespace pondrix
