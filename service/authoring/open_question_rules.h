#pragma once
// The contest's open questions as the authoring tool accepts them: text the app can
// show in a row, and a short status word ("Active" lists it).

#include <optional>
#include <string>
#include <string_view>

namespace pondrix::content {

inline constexpr size_t kMaxOpenQuestionBytes = 1000;
inline constexpr size_t kMaxStatusBytes = 32;

std::optional<std::string> open_question_problem(std::string_view text);
std::optional<std::string> status_problem(std::string_view status);

}  // namespace pondrix::content
