#pragma once
// The name of a question of a package: `<name>_pdx<N>`. It keys the question's
// `pdx_pkg_index` row and is also the stem of its archive and folder.

#include <string>
#include <string_view>

namespace pondrix {

inline std::string question_key(std::string_view package, std::string_view number) {
  std::string key(package);
  key += "_pdx";
  key += number;
  return key;
}

}  // namespace pondrix
