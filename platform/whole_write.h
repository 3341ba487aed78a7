#pragma once
// Writing every byte of a buffer to a file descriptor, across short writes and
// interrupted ones.

#include <string_view>

namespace px {

// False when the bytes could not all be written, errno telling why: ENOSPC for a
// write that took nothing.
bool write_all(int fd, std::string_view bytes);

}  // namespace px
