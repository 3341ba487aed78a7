#pragma once
// The install marks: `hasdownload` of a package's `block` row (its index archive is
// installed) and of a question's `pdx_pkg_index` row (its question archive is
// installed). The packages screen and the chapter index route a tap by them.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/files.h"

namespace pondrix {

// The package's mark by name; nullopt when it holds no value (the seed rows) or when
// there is no such row.
std::optional<int64_t> package_install_mark(const px::Files& files, const std::string& name);
// The setters say whether the statement ran.
bool set_package_install_mark(const px::Files& files, const std::string& name, bool installed);

// The mark of question `number` of `package` (row `<package>_pdx<number>`); a question
// without a row, or without a value, reads as 0: not yet fetched.
int64_t question_install_mark(const px::Files& files, const std::string& package, int number);
bool set_question_install_mark(const px::Files& files, const std::string& package, int number,
                               bool installed);

}  // namespace pondrix
