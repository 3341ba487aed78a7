#pragma once

#include <string_view>

namespace pondrix::content {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view text);

// Whether valid UTF-8 text holds a character that is not shown as itself in a line
// of text: a C0 or C1 control (U+0085 is a line break), DEL, the line and paragraph
// separators, or a mark that overrides or isolates the writing direction (U+202E
// would show the rest of the line backwards).
bool has_invisible_control(std::string_view text);

}  // namespace pondrix::content
