#include "platform/base64.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace px {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Any value with a bit above the low 24 marks a character outside the alphabet; OR-ing
// four lookups keeps that mark, so a whole text is checked once, after the loop.
constexpr uint32_t kInvalid = 0xFF000000u;

// One table per position in a group of four, each holding the character's six bits
// already shifted into place.
using Table = std::array<uint32_t, 256>;
constexpr Table shifted_table(int shift) {
  Table table{};
  for (uint32_t& v : table) v = kInvalid;
  for (uint32_t i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i << shift;
  return table;
}
constexpr Table kD0 = shifted_table(18), kD1 = shifted_table(12), kD2 = shifted_table(6),
                kD3 = shifted_table(0);

const char* find_or_end(const char* from, const char* end, char c) {
  const void* at = std::memchr(from, c, static_cast<size_t>(end - from));
  return at != nullptr ? static_cast<const char*>(at) : end;
}

bool has_line_break(std::string_view text) {
  const char* end = text.data() + text.size();
  return find_or_end(text.data(), end, '\n') != end || find_or_end(text.data(), end, '\r') != end;
}

// Copies the text without its CR and LF characters, line by line: each search for the
// next CR and the next LF goes over its stretch of text only once.
std::string without_line_breaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const char* at = text.data();
  const char* end = at + text.size();
  const char* next_cr = find_or_end(at, end, '\r');
  const char* next_lf = find_or_end(at, end, '\n');
  while (true) {
    const char* stop = std::min(next_cr, next_lf);
    out.append(at, stop);
    if (stop == end) return out;
    at = stop + 1;
    if (stop == next_cr) next_cr = find_or_end(at, end, '\r');
    if (stop == next_lf) next_lf = find_or_end(at, end, '\n');
  }
}

uint32_t group(const unsigned char* p) {
  return kD0[p[0]] | kD1[p[1]] | kD2[p[2]] | kD3[p[3]];
}

// `text` holds no line breaks. The last group's unused low bits are not checked:
// encoders write them as zero, and nothing depends on them.
std::optional<std::string> decode_groups(std::string_view text) {
  if (text.empty()) return std::string();
  if (text.size() % 4 != 0) return std::nullopt;
  const size_t padding = text.back() != '=' ? 0 : text[text.size() - 2] != '=' ? 1 : 2;
  const size_t full_groups = text.size() / 4 - 1;
  std::string out(full_groups * 3 + 3 - padding, '\0');

  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  uint32_t marks = 0;
  for (size_t g = 0; g < full_groups; ++g, in += 4, o += 3) {
    const uint32_t v = group(in);
    marks |= v;
    o[0] = static_cast<unsigned char>(v >> 16);
    o[1] = static_cast<unsigned char>(v >> 8);
    o[2] = static_cast<unsigned char>(v);
  }
  // The last group: padding stands in for its last one or two characters.
  constexpr unsigned char kZeroDigit = 'A';
  const unsigned char last[4] = {in[0], in[1], padding == 2 ? kZeroDigit : in[2],
                                 padding >= 1 ? kZeroDigit : in[3]};
  const uint32_t v = group(last);
  marks |= v;
  if (marks & kInvalid) return std::nullopt;
  o[0] = static_cast<unsigned char>(v >> 16);
  if (padding < 2) o[1] = static_cast<unsigned char>(v >> 8);
  if (padding < 1) o[2] = static_cast<unsigned char>(v);
  return out;
}

}  // namespace

std::optional<std::string> decode_base64(std::string_view text) {
  if (!has_line_break(text)) return decode_groups(text);
  return decode_groups(without_line_breaks(text));
}

std::string encode_base64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  const size_t rest = bytes.size() - i;
  if (rest == 0) return out;
  const uint32_t v = (p[i] << 16) | (rest == 2 ? p[i + 1] << 8 : 0);
  out += kAlphabet[v >> 18];
  out += kAlphabet[(v >> 12) & 63];
  out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
  out += '=';
  return out;
}

}  // namespace px
