#pragma once
// The install marks: `hasdownload` of a package's `block` row (its index archive is
// installed) and of a question's `pdx_pkg_index` row (its question archive is
// installed). The packages screen and the chapter index route a tap by them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

// The marks of questions `first` to `last` of `package` as question_install_mark reads
// each, entry k for question first + k, read in one pass that ends once all are found.
// A read that fails reads them all as 0.
std::vector<bool> question_install_marks(const px::Files& files, const std::string& package,
                                         int first, int last);

// The numbers, from 1 and in order, of the questions of `package` (the rows of
// `index_que` stored for it) whose mark is not 1: those to fetch before it can be read
// offline. Empty when every question is on the device, and when the read failed.
std::vector<int> questions_not_installed(const px::Files& files, const std::string& package);
// Whether questions_not_installed would name any, read only as far as the first such
// question (all of them only when every question is installed). False when the read failed.
bool some_question_not_installed(const px::Files& files, const std::string& package);

}  // namespace pondrix
