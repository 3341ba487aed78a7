#pragma once
// The reader's read-aloud setting: whether the reading pages read their narration aloud
// and follow it with a marker. Off unless the reader turns it on (on the information
// page); it is kept as `read_aloud=on|off` in the settings file (settings_file.h), so it
// lasts from one run to the next. Earlier releases kept it as read_aloud.txt in the
// documents directory, which is read while the settings file has no choice and removed
// once one is stored there.

#include "platform/files.h"

namespace pondrix {

inline constexpr const char* kReadAloudKey = "read_aloud";
inline constexpr const char* kReadAloudFile = "read_aloud.txt";

bool read_aloud_on(const px::Files& files);
// False when the choice could not be stored; it then stays as it was.
bool set_read_aloud(px::Files& files, bool on);

}  // namespace pondrix
