#pragma once
// Package names come from the content service and become parts of file paths and
// addresses; only a name that cannot leave its folder is used that way.

#include <string_view>

namespace pondrix {

inline constexpr size_t kMaxPackageNameBytes = 200;  // leaves room for the longest suffix

// Non-empty, at most kMaxPackageNameBytes, not ".", and free of "/", "\", "..", NUL
// and other control characters.
bool is_safe_package_name(std::string_view name);

}  // namespace pondrix
