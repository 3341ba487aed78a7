#pragma once
// The release of pondrix-content, printed by --version with the store schemas it
// writes, which is what an operator checks before an upgrade.

namespace pondrix::content {

inline constexpr const char* kServiceVersion = "1.1.0";

}  // namespace pondrix::content
