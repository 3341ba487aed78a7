/*
 * Checks an open question's text and its status word, each function returning the first reason for
 * refusal or nothing when the value is accepted.
 */
#include "service/authoring/open_question_rules.h"

#include <algorithm>

#include "service/utf8_text.h"

namespace pondrix::content {

std::optional<std::string> open_question_problem(std::string_view text) {
  if (text.empty() || text.size() > kMaxOpenQuestionBytes) {
    return "an open question has 1 to " + std::to_string(kMaxOpenQuestionBytes) + " bytes";
  }
  if (!is_valid_utf8(text)) return "an open question must be valid UTF-8";
  // Line feeds and tabs lie below 0x20, so this is also what keeps the text to one line. The cast
  // stops bytes of UTF-8 letters from counting as negative.
  const bool has_control = std::any_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
  });
  if (has_control || has_invisible_control(text)) {
    return "an open question is one line without control characters or direction overrides";
  }
  return std::nullopt;
}

std::optional<std::string> status_problem(std::string_view status) {
  const bool plain = std::all_of(status.begin(), status.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
           c == '_' || c == '-';
  });
  // The empty test is needed because all_of is true for an empty status.
  if (status.empty() || status.size() > kMaxStatusBytes || !plain) {
    return "a status has 1 to " + std::to_string(kMaxStatusBytes) +
           " letters, digits, blanks, '_' or '-'";
  }
  return std::nullopt;
}

}  // namespace pondrix::content
