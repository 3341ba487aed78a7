#include "service/utf8_text.h"

#include <cstdint>

namespace pondrix::content {
namespace {

// Length of the sequence that starts with lead, or 0 for a byte that starts none.
size_t sequence_length(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The allowed range of the second byte, which rules out overlong forms, surrogates
// and code points above U+10FFFF.
bool second_byte_ok(uint8_t lead, uint8_t second) {
  if (lead == 0xE0) return second >= 0xA0 && second <= 0xBF;
  if (lead == 0xED) return second >= 0x80 && second <= 0x9F;
  if (lead == 0xF0) return second >= 0x90 && second <= 0xBF;
  if (lead == 0xF4) return second >= 0x80 && second <= 0x8F;
  return second >= 0x80 && second <= 0xBF;
}

bool is_continuation(uint8_t byte) {
  return byte >= 0x80 && byte <= 0xBF;
}

// The code point of the well-formed sequence of the given length at text[i].
uint32_t decode_at(std::string_view text, size_t i, size_t length) {
  const auto byte = [&](size_t k) { return static_cast<uint32_t>(static_cast<uint8_t>(text[k])); };
  if (length == 1) return byte(i);
  static constexpr uint32_t kLeadMask[] = {0, 0, 0x1F, 0x0F, 0x07};
  uint32_t code = byte(i) & kLeadMask[length];
  for (size_t k = 1; k < length; ++k) code = (code << 6) | (byte(i + k) & 0x3F);
  return code;
}

bool is_invisible_control(uint32_t code) {
  if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) return true;
  if (code == 0x061C || code == 0x200E || code == 0x200F) return true;  // direction marks
  if (code == 0x2028 || code == 0x2029) return true;                    // separators
  if (code >= 0x202A && code <= 0x202E) return true;                    // embeddings, overrides
  return code >= 0x2066 && code <= 0x2069;                              // isolates
}

}  // namespace

bool has_invisible_control(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const size_t length = sequence_length(static_cast<uint8_t>(text[i]));
    if (length == 0 || i + length > text.size()) return false;  // not UTF-8: refused elsewhere
    if (is_invisible_control(decode_at(text, i, length))) return true;
    i += length;
  }
  return false;
}

bool is_valid_utf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const uint8_t lead = static_cast<uint8_t>(text[i]);
    const size_t length = sequence_length(lead);
    if (length == 0 || i + length > text.size()) return false;
    if (length > 1 && !second_byte_ok(lead, static_cast<uint8_t>(text[i + 1]))) return false;
    for (size_t k = 2; k < length; ++k) {
      if (!is_continuation(static_cast<uint8_t>(text[i + k]))) return false;
    }
    i += length;
  }
  return true;
}

}  // namespace pondrix::content
