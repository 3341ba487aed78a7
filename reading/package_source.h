#pragma once
// Which kind of package the reader has chosen: the built-in one, whose questions and
// pictures are resources, or a downloaded one, whose rows are in the database and whose
// pictures are unpacked into the documents directory.

#include "shell/app_state.h"
#include "store/builtin_package.h"

namespace pondrix {

enum class PackageSource { builtin, downloaded };

inline PackageSource package_source(const AppState& state) {
  return state.blk_nm == kBuiltinPackageName ? PackageSource::builtin : PackageSource::downloaded;
}

// The chosen package's name; a package that was never named has the empty name, which
// no layout path accepts.
inline std::string package_name(const AppState& state) {
  return state.blk_nm.value_or("");
}

}  // namespace pondrix
