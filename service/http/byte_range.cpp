/*
 * Turns a Range header and a file size into the bytes to send. The unit is checked first, then the
 * text around the dash is split and each side read as a number. Text that fails a check means the
 * whole file, while a well-formed range with no byte inside the file is unsatisfiable.
 */
#include "service/http/byte_range.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "service/http/header_spaces.h"

namespace pondrix::content {
namespace {

// Decimal digits only (no sign, no space), and no more than a uint64_t holds.
std::optional<uint64_t> number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Stopping before the end means a stray character, so "12x" is refused as a whole.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool starts_with_unit(std::string_view header) {
  constexpr std::string_view kUnit = "bytes=";
  // std::equal reads as many header characters as the unit has, so a shorter header must be turned
  // away first.
  if (header.size() < kUnit.size()) return false;
  return std::equal(kUnit.begin(), kUnit.end(), header.begin(), [](char unit, char c) {
    return unit == (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  });
}

}  // namespace

ByteRange parse_byte_range(std::string_view header, uint64_t size) {
  const ByteRange whole;
  if (!starts_with_unit(header)) return whole;
  const std::string_view range_set = trim_header_spaces(header.substr(6));
  if (range_set.find(',') != std::string_view::npos) return whole;
  const size_t dash = range_set.find('-');
  if (dash == std::string_view::npos) return whole;
  const std::string_view from = range_set.substr(0, dash);
  const std::string_view to = range_set.substr(dash + 1);
  if (from.empty()) {  // "-N": the last N bytes
    const std::optional<uint64_t> suffix = number(to);
    if (!suffix) return whole;
    if (*suffix == 0 || size == 0) return {ByteRange::kUnsatisfiable};
    // A suffix longer than the file is cut to it: "-500" of 200 bytes gives 0 to 199.
    return {ByteRange::kPart, size - std::min(*suffix, size), size - 1};
  }
  const std::optional<uint64_t> first = number(from);
  const std::optional<uint64_t> last =
      to.empty() ? std::optional<uint64_t>(UINT64_MAX) : number(to);
  if (!first || !last || *last < *first) return whole;
  // This also catches size 0, so size - 1 below cannot wrap.
  if (*first >= size) return {ByteRange::kUnsatisfiable};
  return {ByteRange::kPart, *first, std::min(*last, size - 1)};
}

}  // namespace pondrix::content
