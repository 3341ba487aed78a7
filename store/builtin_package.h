#pragma once
// The two packages that come with the app: the built-in package, whose eleven
// questions and pictures are resources, and the row that stands for the contest.

#include <array>
#include <string_view>

namespace pondrix {

inline constexpr std::string_view kBuiltinPackageName = "2013free";
inline constexpr std::string_view kContestPackageName = "pdx_comp";

struct BuiltinQuestion {
  std::string_view folder;   // resource folder, ending in "/"
  std::string_view caption;  // shown by the chapter index
};

inline constexpr size_t kBuiltinQuestionCount = 11;

// In chapter-index order: entry N - 1 is question N.
const std::array<BuiltinQuestion, kBuiltinQuestionCount>& builtin_questions();

}  // namespace pondrix
