#pragma once
// The optional whitespace of HTTP header values: spaces and tabs around a value and
// around each item of a list.

#include <string_view>

namespace pondrix::content {

inline std::string_view trim_header_spaces(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace pondrix::content
