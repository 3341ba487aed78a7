#pragma once
// Package names become folder names, archive names, URL segments and a field of the
// index CSV, so they are kept to a small alphabet that needs no escaping anywhere.

#include <optional>
#include <string>
#include <string_view>

namespace pondrix::content {

inline constexpr size_t kMaxPackageName = 64;

// Why the name cannot be published, or nullopt when it can.
std::optional<std::string> package_name_problem(std::string_view name);

bool is_valid_package_name(std::string_view name);

// The name with its letters in lower case: two names with the same folded form would
// share folders on a file system that ignores case, so only one of them is published.
std::string folded_name(std::string_view name);

}  // namespace pondrix::content
